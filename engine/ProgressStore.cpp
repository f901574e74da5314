#include "engine/ProgressStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Journal record, all integers little-endian:
//   magic u32 | body length u32 | crc32 u32 of (length field + body) | body
//   body = sequence u64 | change count u32 | changes
//   change = kind u8 (1 set, 2 remove) | key length u32 | key bytes | value i32 (set only)
// The magic lets a reader find the next good record after damaged bytes instead of giving up on the
// rest of the file.
constexpr char kMagic[4] = {'P', 'G', 'J', '1'};
constexpr std::size_t kRecordHeader = 12;
constexpr std::size_t kBodyHeader = 12;
constexpr std::uint32_t kMaxBody = 16u << 20;
constexpr std::uint8_t kSet = 1;
constexpr std::uint8_t kRemove = 2;
constexpr int kSnapshotFormat = 1;
// Far beyond any real save; a larger file is not ours and is not worth reading into memory.
constexpr off_t kMaxFileBytes = off_t{256} << 20;

void putU32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xffu));
}

void putU64(std::string& out, std::uint64_t v) {
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xffu));
}

std::uint32_t getU32(std::string_view data, std::size_t pos) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= std::uint32_t{static_cast<unsigned char>(data[pos + i])} << (8 * i);
  return v;
}

std::uint64_t getU64(std::string_view data, std::size_t pos) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i)
    v |= std::uint64_t{static_cast<unsigned char>(data[pos + i])} << (8 * i);
  return v;
}

std::uint32_t crcOf(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string errnoText(int err) {
  return std::error_code(err, std::generic_category()).message();
}

struct Record {
  std::uint64_t seq = 0;
  std::vector<std::pair<std::string, std::optional<std::int32_t>>> changes;
  std::size_t size = 0;  // bytes in the file, header included
};

std::string encodeRecord(std::uint64_t seq,
                         const std::map<std::string, std::optional<std::int32_t>, std::less<>>& changes) {
  std::string body;
  putU64(body, seq);
  putU32(body, static_cast<std::uint32_t>(changes.size()));
  for (const auto& [key, value] : changes) {
    body.push_back(static_cast<char>(value ? kSet : kRemove));
    putU32(body, static_cast<std::uint32_t>(key.size()));
    body += key;
    if (value) putU32(body, static_cast<std::uint32_t>(*value));
  }
  std::string out(kMagic, sizeof kMagic);
  putU32(out, static_cast<std::uint32_t>(body.size()));
  // The checksum covers the length field as well as the body, so a damaged length is caught too.
  putU32(out, crcOf(out.substr(4, 4) + body));
  out += body;
  return out;
}

// A record that starts exactly at `pos`, or nothing when the bytes there are not one.
std::optional<Record> parseRecord(std::string_view data, std::size_t pos) {
  if (data.size() - pos < kRecordHeader || data.compare(pos, 4, kMagic, 4) != 0) return std::nullopt;
  const std::uint32_t length = getU32(data, pos + 4);
  if (length < kBodyHeader || length > kMaxBody || data.size() - pos - kRecordHeader < length)
    return std::nullopt;
  std::string covered(data.substr(pos + 4, 4));
  covered += data.substr(pos + kRecordHeader, length);
  if (crcOf(covered) != getU32(data, pos + 8)) return std::nullopt;

  const std::string_view body = data.substr(pos + kRecordHeader, length);
  Record record;
  record.seq = getU64(body, 0);
  const std::uint32_t count = getU32(body, 8);
  std::size_t at = kBodyHeader;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (body.size() - at < 5) return std::nullopt;
    const auto kind = static_cast<std::uint8_t>(body[at]);
    const std::uint32_t keyLength = getU32(body, at + 1);
    at += 5;
    if ((kind != kSet && kind != kRemove) || keyLength > ProgressStore::kMaxKeyBytes ||
        body.size() - at < keyLength + (kind == kSet ? 4u : 0u)) {
      return std::nullopt;
    }
    std::string key(body.substr(at, keyLength));
    at += keyLength;
    std::optional<std::int32_t> value;
    if (kind == kSet) {
      value = static_cast<std::int32_t>(getU32(body, at));
      at += 4;
    }
    record.changes.emplace_back(std::move(key), value);
  }
  if (at != body.size()) return std::nullopt;
  record.size = kRecordHeader + length;
  return record;
}

struct JournalScan {
  std::vector<Record> records;
  std::size_t goodEnd = 0;       // where the next record may be appended
  std::size_t damagedBytes = 0;  // bad bytes between good records
  std::size_t damagedAt = 0;     // offset of the first of them
  std::size_t tornBytes = 0;     // bad bytes after the last good record
};

JournalScan scanJournal(std::string_view data) {
  JournalScan scan;
  std::size_t pos = 0;
  while (pos < data.size()) {
    if (auto record = parseRecord(data, pos)) {
      pos += record->size;
      scan.records.push_back(std::move(*record));
      scan.goodEnd = pos;
      continue;
    }
    // The journal's space is allocated ahead as zeros; zeros to the end are room, not damage.
    const std::size_t lastByte = data.find_last_not_of('\0');
    if (lastByte == std::string_view::npos || lastByte < pos) break;
    std::size_t next = pos;
    std::optional<Record> found;
    while ((next = data.find(std::string_view(kMagic, 4), next + 1)) != std::string_view::npos) {
      if ((found = parseRecord(data, next))) break;
    }
    if (!found) {
      scan.tornBytes = lastByte + 1 - pos;
      break;
    }
    if (scan.damagedBytes == 0) scan.damagedAt = pos;
    scan.damagedBytes += next - pos;
    pos = next;
  }
  return scan;
}

enum class FileState { Absent, Read, Unreadable };

FileState readWhole(const fs::path& path, std::string& out, std::string& problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR: some part of the folder's path is a file, so there is no store there either.
    if (errno == ENOENT || errno == ENOTDIR) return FileState::Absent;
    problem = "cannot open it: " + errnoText(errno);
    return FileState::Unreadable;
  }
  FileState state = FileState::Read;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    problem = "cannot stat it: " + errnoText(errno);
    state = FileState::Unreadable;
  } else if (info.st_size > kMaxFileBytes) {
    problem = fmt::format("it is {} bytes, far too large to be a save", info.st_size);
    state = FileState::Unreadable;
  } else {
    out.clear();
    char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        problem = "cannot read it: " + errnoText(errno);
        state = FileState::Unreadable;
        break;
      }
      if (got == 0) break;
      out.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return state;
}

bool writeAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t done = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
    offset += done;
  }
  return true;
}

// Makes the names in `dir` (creations, renames) survive a power cut.
bool syncFolder(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

// Writes a whole new file beside `target` and renames it over `target`; the caller syncs the folder.
bool replaceFile(const fs::path& target, std::string_view bytes, std::string& problem) {
  fs::path temp = target;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem = fmt::format("cannot create {}: {}", temp.string(), errnoText(errno));
    return false;
  }
  bool ok = writeAll(fd, bytes, 0) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    problem = fmt::format("cannot write {}: {}", temp.string(), errnoText(err));
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    problem = fmt::format("cannot rename {} to {}: {}", temp.string(), target.string(), errnoText(errno));
    return false;
  }
  return true;
}

std::string snapshotText(const std::map<std::string, std::int32_t, std::less<>>& values, std::uint64_t seq) {
  json content = json::object();
  content["format"] = kSnapshotFormat;
  content["sequence"] = seq;
  json& stored = content["values"] = json::object();
  for (const auto& [key, value] : values) stored[key] = value;
  // Over the compact form, which nlohmann-json writes with sorted keys and so reproducibly.
  content["crc32"] = crcOf(content.dump());
  return content.dump(2) + "\n";
}

struct Snapshot {
  std::map<std::string, std::int32_t, std::less<>> values;
  std::uint64_t seq = 0;
};

// The snapshot in `text`, or nothing with `problem` saying what is wrong with it.
std::optional<Snapshot> parseSnapshot(const std::string& text, std::string& problem) {
  json content;
  try {
    content = json::parse(text);
  } catch (const json::exception& e) {
    problem = fmt::format("not valid JSON ({})", e.what());
    return std::nullopt;
  }
  if (!content.is_object()) {
    problem = "not a JSON object";
    return std::nullopt;
  }
  // The checksum may be missing from a file written by hand, but when present it must match.
  if (auto crc = content.find("crc32"); crc != content.end()) {
    if (!crc->is_number_unsigned()) {
      problem = "\"crc32\" is not an unsigned number";
      return std::nullopt;
    }
    const auto expected = crc->get<std::uint64_t>();
    content.erase(crc);
    if (expected != crcOf(content.dump())) {
      problem = "its checksum does not match its content";
      return std::nullopt;
    }
  }
  if (auto format = content.find("format");
      format != content.end() && !(format->is_number_integer() && *format == kSnapshotFormat)) {
    problem = fmt::format("unknown format {}", format->dump());
    return std::nullopt;
  }
  Snapshot snapshot;
  if (auto seq = content.find("sequence"); seq != content.end()) {
    if (!seq->is_number_unsigned()) {
      problem = "\"sequence\" is not an unsigned number";
      return std::nullopt;
    }
    snapshot.seq = seq->get<std::uint64_t>();
  }
  auto values = content.find("values");
  if (values == content.end() || !values->is_object()) {
    problem = "it has no \"values\" object";
    return std::nullopt;
  }
  for (const auto& [key, value] : values->items()) {
    bool fits = false;
    if (value.is_number_unsigned()) {
      fits = value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int32_t>::max()};
    } else if (value.is_number_integer()) {
      const auto v = value.get<std::int64_t>();
      fits = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    }
    if (!fits) {
      problem = fmt::format("the value of \"{}\" is {}, not a 32-bit integer", key, value.dump());
      return std::nullopt;
    }
    if (key.size() > ProgressStore::kMaxKeyBytes) {
      problem = fmt::format("a key is {} bytes long", key.size());
      return std::nullopt;
    }
    snapshot.values.emplace(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
  }
  return snapshot;
}

std::string utcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

}  // namespace

ProgressStore::ProgressStore(fs::path folder, Log& log, ProgressStoreOptions options)
    : folder_(std::move(folder)), log_(log), options_(options) {
  try {
    load();
  } catch (const std::exception& e) {
    // Damage is handled inside load(); this is only for the unexpected (e.g. out of memory), and a
    // game that starts with empty progress beats one that cannot start.
    log_.error(
        fmt::format("progress store: could not read {}: {}; starting empty", folder_.string(), e.what()));
    values_.clear();
    needsRepair_ = true;
  }
}

ProgressStore::~ProgressStore() {
  try {
    if (!pending_.empty()) commit(false);
  } catch (...) {
  }
  closeJournal();
}

std::int32_t ProgressStore::read(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool ProgressStore::contains(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void ProgressStore::write(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    if (key.size() > kMaxKeyBytes) {
      throw std::invalid_argument(fmt::format("progress store: a key of {} bytes is too long", key.size()));
    }
    try {
      (void)json(std::string(key)).dump();
    } catch (const json::exception&) {
      throw std::invalid_argument("progress store: a key is not valid UTF-8");
    }
    it = values_.emplace(std::string(key), value).first;
  } else if (it->second == value) {
    return;
  } else {
    it->second = value;
  }
  pending_.insert_or_assign(it->first, value);
}

void ProgressStore::remove(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  pending_.insert_or_assign(it->first, std::nullopt);
  values_.erase(it);
}

void ProgressStore::endFrame() {
  if (pending_.empty()) return;
  commit(false);
}

void ProgressStore::flush() {
  if (pending_.empty()) return;
  commit(false);
}

void ProgressStore::compact() {
  // A store that has never had anything to keep stays without files.
  if (values_.empty() && pending_.empty() && !needsRepair_ && journalFd_ < 0 && !onDisk_) return;
  commit(true);
}

void ProgressStore::commit(bool forceSnapshot) {
  if (!forceSnapshot && !needsRepair_) {
    const std::string record = encodeRecord(nextSeq_, pending_);
    if (journalSize_ + record.size() <= options_.compactAfterBytes) {
      if (appendRecord(record)) {
        pending_.clear();
        recovered();
      }
      return;
    }
  }
  if (writeSnapshots()) {
    pending_.clear();
    needsRepair_ = false;
    recovered();
  }
}

bool ProgressStore::appendRecord(const std::string& record) {
  if (!openJournal()) return false;
  const fs::path path = folder_ / kJournalName;
  if (!writeAll(journalFd_, record, static_cast<off_t>(journalSize_))) {
    const int err = errno;
    // Leave no half record for the next append to land behind; if even that fails, rewrite it all.
    if (::ftruncate(journalFd_, static_cast<off_t>(journalSize_)) != 0) needsRepair_ = true;
    reportFailure(fmt::format("cannot append to {}: {}", path.string(), errnoText(err)));
    return false;
  }
  if (::fdatasync(journalFd_) != 0) {
    // After a failed sync the kernel may have dropped the dirty pages: nothing written since the
    // last good sync can be trusted, so the next commit rewrites everything.
    const int err = errno;
    needsRepair_ = true;
    reportFailure(fmt::format("cannot sync {}: {}", path.string(), errnoText(err)));
    return false;
  }
  journalSize_ += record.size();
  ++nextSeq_;
  return true;
}

bool ProgressStore::writeSnapshots() {
  if (!ensureFolder()) return false;
  // Taken even if this attempt fails: a copy that did reach the disk must never share its number
  // with a later record holding different changes.
  const std::uint64_t seq = nextSeq_++;
  const std::string text = snapshotText(values_, seq);
  std::string problem;
  // The backup goes first, so at every moment one copy or the other holds this state or the last.
  if (!replaceFile(folder_ / kBackupName, text, problem) ||
      !replaceFile(folder_ / kSnapshotName, text, problem)) {
    reportFailure(problem);
    return false;
  }
  if (!syncFolder(folder_)) {
    reportFailure(fmt::format("cannot sync the folder {}: {}", folder_.string(), errnoText(errno)));
    return false;
  }
  onDisk_ = true;
  // Only now is the journal's content redundant; its old records would be skipped anyway, as they
  // are not newer than the snapshot, but an empty journal keeps reopening fast and the next record at 0.
  // A new file rather than the old one emptied in place: a damaged journal kept aside is a second
  // name for the old file's bytes, and emptying that file would wipe the copy kept as evidence.
  const fs::path journalPath = folder_ / kJournalName;
  std::error_code ec;
  if (journalFd_ >= 0 || fs::exists(journalPath, ec)) {
    closeJournal();
    if (::unlink(journalPath.c_str()) != 0 && errno != ENOENT) {
      reportFailure(fmt::format("cannot remove {}: {}", journalPath.string(), errnoText(errno)));
      needsRepair_ = true;
      return false;
    }
    if (!openJournal()) {
      needsRepair_ = true;
      return false;
    }
  }
  journalSize_ = 0;
  return true;
}

bool ProgressStore::resetJournal() {
  // Records then overwrite allocated zeros instead of growing the file, so the sync after each one
  // has no file size to commit (about a quarter less time per frame on ext4).
  const auto room = static_cast<off_t>(std::min<std::size_t>(options_.compactAfterBytes, kMaxBody));
  if (::ftruncate(journalFd_, 0) != 0 ||
      (room > 0 && ::posix_fallocate(journalFd_, 0, room) != 0 && ::ftruncate(journalFd_, 0) != 0)) {
    reportFailure(fmt::format("cannot empty {}: {}", (folder_ / kJournalName).string(), errnoText(errno)));
    return false;
  }
  if (::fsync(journalFd_) != 0) {
    reportFailure(fmt::format("cannot sync {}: {}", (folder_ / kJournalName).string(), errnoText(errno)));
    return false;
  }
  return true;
}

bool ProgressStore::ensureFolder() {
  std::error_code ec;
  if (fs::is_directory(folder_, ec)) return true;
  fs::create_directories(folder_, ec);
  if (ec) {
    reportFailure(fmt::format("cannot create the folder {}: {}", folder_.string(), ec.message()));
    return false;
  }
  // The new folder's own name must survive a power cut too.
  syncFolder(folder_.has_parent_path() ? folder_.parent_path() : fs::path("."));
  return true;
}

bool ProgressStore::openJournal() {
  if (journalFd_ >= 0) return true;
  if (!ensureFolder()) return false;
  const fs::path path = folder_ / kJournalName;
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  journalFd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (journalFd_ < 0) {
    reportFailure(fmt::format("cannot open {}: {}", path.string(), errnoText(errno)));
    return false;
  }
  if (!existed) {
    journalSize_ = 0;
    if (!resetJournal()) {
      closeJournal();
      return false;
    }
    if (!syncFolder(folder_)) {
      reportFailure(fmt::format("cannot sync the folder {}: {}", folder_.string(), errnoText(errno)));
      closeJournal();
      return false;
    }
  }
  onDisk_ = true;
  return true;
}

void ProgressStore::closeJournal() {
  if (journalFd_ >= 0) ::close(journalFd_);
  journalFd_ = -1;
}

void ProgressStore::reportFailure(const std::string& what) {
  // Once per bad spell: the changes are kept and retried every frame that makes more.
  if (!failing_) log_.error(fmt::format("progress store: {}; progress is kept in memory and retried", what));
  failing_ = true;
}

void ProgressStore::recovered() {
  if (failing_) log_.info(fmt::format("progress store: saving to {} works again", folder_.string()));
  failing_ = false;
}

std::string ProgressStore::keepAside(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".damaged-";
  std::error_code ec;
  // Reopened without a write since the last look: the file is already kept under that name.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code same;
    if (name.rfind(prefix, 0) == 0 && fs::equivalent(it->path(), file, same) && !same) return name;
  }
  std::string name = prefix + utcStamp();
  for (int n = 2; fs::exists(folder_ / name, ec); ++n) name = prefix + utcStamp() + "-" + std::to_string(n);
  const fs::path aside = folder_ / name;
  // A second name for the same bytes: the original stays readable (the good parts of a journal are
  // still needed) until the next commit replaces it, and the damaged bytes are never copied.
  if (::link(file.c_str(), aside.c_str()) == 0) return name;
  fs::copy_file(file, aside, ec);
  if (!ec) return name;
  // Unreadable, so nothing in it can be used: moving it is all that is left.
  if (::rename(file.c_str(), aside.c_str()) == 0) return name;
  return {};
}

void ProgressStore::load() {
  struct Copy {
    const char* name = nullptr;
    FileState state = FileState::Absent;
    std::optional<Snapshot> snapshot;
    std::string problem;
  };
  Copy copies[2];
  copies[0].name = kSnapshotName;
  copies[1].name = kBackupName;
  for (Copy& copy : copies) {
    std::string text;
    copy.state = readWhole(folder_ / copy.name, text, copy.problem);
    if (copy.state == FileState::Read) copy.snapshot = parseSnapshot(text, copy.problem);
    if (copy.state != FileState::Absent) onDisk_ = true;
  }

  const Copy* best = nullptr;
  for (const Copy& copy : copies) {
    if (copy.snapshot && (!best || copy.snapshot->seq > best->snapshot->seq)) best = &copy;
  }
  std::uint64_t base = 0;
  if (best) {
    values_ = best->snapshot->values;
    base = best->snapshot->seq;
  }
  for (const Copy& copy : copies) {
    if (copy.state == FileState::Absent || copy.snapshot) continue;
    const fs::path path = folder_ / copy.name;
    const std::string aside = keepAside(path);
    log_.error(fmt::format("progress store: {} is damaged: {}; {}; {}", path.string(), copy.problem,
                           aside.empty() ? "could not keep it aside" : "kept it as " + aside,
                           best ? "using " + (folder_ / best->name).string() + " and the journal"
                                : "no good snapshot is left, using what the journal holds"));
    needsRepair_ = true;
  }

  const fs::path journalPath = folder_ / kJournalName;
  std::string data;
  std::string problem;
  const FileState journalState = readWhole(journalPath, data, problem);
  if (journalState != FileState::Absent) onDisk_ = true;
  if (journalState == FileState::Unreadable) {
    const std::string aside = keepAside(journalPath);
    log_.error(fmt::format(
        "progress store: {} is damaged: {}; {}; the changes since the last snapshot are lost",
        journalPath.string(), problem, aside.empty() ? "could not keep it aside" : "kept it as " + aside));
    needsRepair_ = true;
  }
  const JournalScan scan = scanJournal(data);
  if (scan.damagedBytes > 0) {
    const std::string aside = keepAside(journalPath);
    log_.error(fmt::format(
        "progress store: {} is damaged: {} bad bytes from offset {}; {}; the frames recorded there are lost",
        journalPath.string(), scan.damagedBytes, scan.damagedAt,
        aside.empty() ? "could not keep it aside" : "kept it as " + aside));
    needsRepair_ = true;
  }
  if (scan.tornBytes > 0) {
    // What a kill or power cut in the middle of an append leaves: that frame was never confirmed.
    log_.error(
        fmt::format("progress store: {} ends in an incomplete record ({} bytes at offset {}), dropped; "
                    "the last frame before the stop is lost",
                    journalPath.string(), scan.tornBytes, scan.goodEnd));
    needsRepair_ = true;
  }

  std::uint64_t applied = base;
  std::uint64_t highest = base;
  bool gapReported = scan.damagedBytes > 0;
  for (const Record& record : scan.records) {
    highest = std::max(highest, record.seq);
    // Older than the snapshot: left over from a compaction stopped before it emptied the journal.
    if (record.seq <= applied) continue;
    if (record.seq != applied + 1 && !gapReported) {
      log_.error(
          fmt::format("progress store: {} lacks the records {} to {}; the changes of those frames are lost",
                      journalPath.string(), applied + 1, record.seq - 1));
      gapReported = true;
    }
    for (const auto& [key, value] : record.changes) {
      if (value) {
        values_.insert_or_assign(key, *value);
      } else {
        values_.erase(key);
      }
    }
    applied = record.seq;
  }
  for (const Copy& copy : copies) {
    if (copy.snapshot) highest = std::max(highest, copy.snapshot->seq);
  }
  nextSeq_ = highest + 1;
  journalSize_ = scan.goodEnd;
  log_.debug(fmt::format("progress store: {} keys from {} (snapshot {}, journal up to {})", values_.size(),
                         folder_.string(), base, applied));
}

}  // namespace engine
