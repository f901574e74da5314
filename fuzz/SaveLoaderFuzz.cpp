// Bytes as the save's files in a data folder, then what a run does with them: open the store, read,
// write, end the frame; then open it again. Damage must cost at most what the damaged bytes held: the
// second opening reads what the first one read, plus the write. A fault, an escaped exception or a
// value that changes between the openings is a finding.
//
// Input layout (so that a real save makes a seed; see corpus/save_loader/):
//   byte 0       bit 0 snapshot, bit 1 backup, bit 2 journal: which files exist;
//                bits 4-7 n: the journal folds into a snapshot past 64 << n bytes (n = 0: the default)
//   then each file that exists, in that order; all but the last one start with their length as two
//   bytes, least significant first; the last one takes the rest.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "fuzz/ScratchFolder.h"

namespace {

// Keys of the game (those the seeds hold among them), and one the target writes.
constexpr std::string_view kKeys[] = {"UserMoney", "UnlockOffRoadMode", "UnlockSnowMode", "OffRoadMode",
                                      "SnowMode",  "CurrentPlayer",     "Roof",           "avatar"};
constexpr std::string_view kWritten = "FuzzWritten";

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "save_loader: %s\n", what.c_str());
  std::abort();
}

std::map<std::string, std::int32_t> readAll(const engine::ProgressStore& store) {
  std::map<std::string, std::int32_t> values;
  for (std::string_view key : kKeys) {
    if (store.contains(key)) values[std::string(key)] = store.read(key);
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFolder scratch("save_loader");
  static engine::Log log;
  log.setStderr(false);
  if (size == 0) return 0;

  const std::filesystem::path folder = scratch.root() / "data";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);

  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<const char*> files;
  if (flags & 1) files.push_back(engine::ProgressStore::kSnapshotName);
  if (flags & 2) files.push_back(engine::ProgressStore::kBackupName);
  if (flags & 4) files.push_back(engine::ProgressStore::kJournalName);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string_view bytes = rest;
    if (i + 1 < files.size()) {
      std::size_t length = 0;
      if (rest.size() >= 2) {
        length = static_cast<std::uint8_t>(rest[0]) |
                 (static_cast<std::size_t>(static_cast<std::uint8_t>(rest[1])) << 8);
        rest.remove_prefix(2);
      } else {
        rest = {};
      }
      bytes = rest.substr(0, length);
      rest.remove_prefix(bytes.size());
    }
    fuzz::ScratchFolder::write(folder / files[i], bytes);
  }
  engine::ProgressStoreOptions options;
  if (const int shift = flags >> 4; shift != 0) options.compactAfterBytes = std::size_t{64} << shift;

  std::map<std::string, std::int32_t> first;
  {
    engine::ProgressStore store(folder, log, options);
    first = readAll(store);
    store.write(kWritten, 7);
    if (store.contains("UserMoney")) store.write("UserMoney", store.read("UserMoney") / 2);
    store.endFrame();
    if (store.failing()) finding("the store could not reach a tmpfs folder");
    if (store.contains("UserMoney")) first["UserMoney"] = store.read("UserMoney");
  }
  engine::ProgressStore again(folder, log, options);
  const std::map<std::string, std::int32_t> second = readAll(again);
  if (second != first) finding("the second opening reads other values than the first one left");
  if (again.read(kWritten) != 7) finding("a value made durable at the end of a frame is gone");
  log.clear();
  return 0;
}
