// Bytes as the save's files in a data folder. First the save format's parsers on their own: what
// they accept must read back the same once written again, and a scan must account for every byte.
// Then what a run does with the files: open the store, read, write, end the frame; then open it
// again. Damage must cost at most what the damaged bytes held: the second opening reads what the
// first one read, plus the write. A fault, an escaped exception or a value that changes between the
// openings is a finding.
//
// Input layout (so that a real save makes a seed; see corpus/save_loader/):
//   byte 0       bit 0 snapshot, bit 1 backup, bit 2 journal: which files exist;
//                bits 4-7 n: the journal folds into a snapshot past 64 << n bytes (n = 0: the default)
//   then each file that exists, in that order; all but the last one start with their length as two
//   bytes, least significant first; the last one takes the rest.

#include <algorithm>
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
#include "engine/SaveFormat.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::SaveFormat;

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

// What applying a record's changes in order leaves.
SaveFormat::Changes netChanges(const SaveFormat::Record& record) {
  SaveFormat::Changes net;
  for (const auto& [key, value] : record.changes) net.insert_or_assign(key, value);
  return net;
}

void checkSnapshotParser(std::string_view bytes) {
  std::string problem;
  const auto snapshot = SaveFormat::parseSnapshot(std::string(bytes), problem);
  if (!snapshot) {
    if (problem.empty()) finding("a snapshot was refused without a reason");
    return;
  }
  const auto again =
      SaveFormat::parseSnapshot(SaveFormat::snapshotText(snapshot->values, snapshot->seq), problem);
  if (!again || again->values != snapshot->values || again->seq != snapshot->seq) {
    finding("an accepted snapshot does not read back the same once written again");
  }
}

void checkJournalParsers(std::string_view data) {
  if (const auto header = SaveFormat::parseHeader(data)) {
    if (SaveFormat::encodeHeader(header->seq, header->room) != data.substr(0, SaveFormat::kHeaderSize)) {
      finding("an accepted header is not the bytes the format writes for it");
    }
  }
  const std::size_t start = std::min(SaveFormat::kHeaderSize, data.size());
  const SaveFormat::JournalScan scan = SaveFormat::scanJournal(data, start);
  std::size_t recordBytes = 0;
  for (const SaveFormat::Record& record : scan.records) {
    recordBytes += record.size;
    const std::string written = SaveFormat::encodeRecord(record.seq, netChanges(record));
    const auto again = SaveFormat::parseRecord(written, 0);
    if (!again || again->seq != record.seq || netChanges(*again) != netChanges(record)) {
      finding("an accepted record does not read back the same once written again");
    }
  }
  if (scan.goodEnd < start || scan.goodEnd > data.size() ||
      recordBytes + scan.damagedBytes + scan.tornBytes > data.size() - start) {
    finding("a journal scan accounts for more bytes than the journal has");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testsupport::TempFolder scratch = testsupport::TempFolder::inMemory("fuzz-save_loader");
  static engine::Log log;
  log.setStderr(false);
  if (size == 0) return 0;

  const std::filesystem::path folder = scratch / "data";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);

  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<const char*> files;
  if (flags & 1) files.push_back(SaveFormat::kSnapshotName);
  if (flags & 2) files.push_back(SaveFormat::kBackupName);
  if (flags & 4) files.push_back(SaveFormat::kJournalName);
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
    if (files[i] == SaveFormat::kJournalName) {
      checkJournalParsers(bytes);
    } else {
      checkSnapshotParser(bytes);
    }
    testsupport::TempFolder::write(folder / files[i], bytes);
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
