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

#include "base/BoundedJson.h"
#include "base/RegularFile.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Journal header, then records, all integers little-endian and framed alike:
//   magic u32 | body length u32 | crc32 u32 of (length field + body) | body
//   header body = sequence u64 of the snapshot it follows | room u64 (the file's allocated size)
//   record body = sequence u64 | change count u32 | changes
//   change = kind u8 (1 set, 2 remove) | key length u32 | key bytes | value i32 (set only)
// The magic lets a reader find the next good record after damaged bytes instead of giving up on the
// rest of the file. The room lets it tell a journal cut short from one that simply has room left.
constexpr char kMagic[4] = {'P', 'G', 'J', '1'};
constexpr char kHeaderMagic[4] = {'P', 'G', 'J', 'H'};
constexpr std::size_t kHeaderBody = 16;
constexpr std::size_t kHeaderSize = 12 + kHeaderBody;
constexpr std::size_t kRecordHeader = 12;
constexpr std::size_t kBodyHeader = 12;
constexpr std::uint32_t kMaxBody = 16u << 20;
constexpr std::uint8_t kSet = 1;
constexpr std::uint8_t kRemove = 2;
constexpr int kSnapshotFormat = 1;
// Far beyond any real save; a larger file is not ours and is not worth reading into memory.
constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
// The most room a journal is given, whatever the options ask.
constexpr std::uint64_t kMaxRoom = kMaxBody;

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

std::string frame(const char (&magic)[4], const std::string& body) {
  std::string out(magic, 4);
  putU32(out, static_cast<std::uint32_t>(body.size()));
  // The checksum covers the length field as well as the body, so a damaged length is caught too.
  putU32(out, crcOf(out.substr(4, 4) + body));
  out += body;
  return out;
}

std::string encodeHeader(std::uint64_t seq, std::uint64_t room) {
  std::string body;
  putU64(body, seq);
  putU64(body, room);
  return frame(kHeaderMagic, body);
}

struct Header {
  std::uint64_t seq = 0;
  std::uint64_t room = 0;
};

std::optional<Header> parseHeader(std::string_view data) {
  if (data.size() < kHeaderSize || data.compare(0, 4, kHeaderMagic, 4) != 0 ||
      getU32(data, 4) != kHeaderBody) {
    return std::nullopt;
  }
  std::string covered(data.substr(4, 4));
  covered += data.substr(12, kHeaderBody);
  if (crcOf(covered) != getU32(data, 8)) return std::nullopt;
  Header header{getU64(data, 12), getU64(data, 20)};
  // Sequence 0 is "no snapshot yet", which no journal follows.
  if (header.seq == 0 || header.seq > ProgressStore::kMaxSequence || header.room < kHeaderSize ||
      header.room > kMaxRoom) {
    return std::nullopt;
  }
  return header;
}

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
  return frame(kMagic, body);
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
  // A good checksum over something the store would never write is still not a record of ours.
  if (record.seq == 0 || record.seq > ProgressStore::kMaxSequence) return std::nullopt;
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
    if (!ProgressStore::validKey(key)) return std::nullopt;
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

JournalScan scanJournal(std::string_view data, std::size_t start) {
  JournalScan scan;
  scan.goodEnd = start;
  std::size_t pos = start;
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

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      point = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      point = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      point = c & 0x07u;
    } else {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    // Overlong forms, UTF-16 surrogates and points past U+10FFFF are not UTF-8.
    if ((extra == 2 && point < 0x800) || (extra == 3 && point < 0x10000) || point > 0x10FFFF ||
        (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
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
// A new file of our own under `temp`: whatever had that name goes first, so a FIFO or a link left
// there can neither block the open nor lead the write elsewhere.
int createFresh(const fs::path& temp) {
  ::unlink(temp.c_str());
  return ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool replaceFile(const fs::path& target, std::string_view bytes, std::string& problem) {
  fs::path temp = target;
  temp += ".tmp";
  const int fd = createFresh(temp);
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
    content = base::parseBoundedJson(text);
  } catch (const base::JsonTextError& e) {
    problem = e.byte() > 0 ? fmt::format("at byte {}: {}", e.byte(), e.what()) : std::string(e.what());
    return std::nullopt;
  }
  if (!content.is_object()) {
    problem = "not a JSON object";
    return std::nullopt;
  }
  // The store always writes its checksum; a snapshot without one was not written by it.
  auto crc = content.find("crc32");
  if (crc == content.end()) {
    problem = "it has no checksum";
    return std::nullopt;
  }
  if (!crc->is_number_unsigned()) {
    problem = fmt::format("\"crc32\" is {}, not an unsigned number", base::excerptOf(*crc));
    return std::nullopt;
  }
  const auto expected = crc->get<std::uint64_t>();
  content.erase(crc);
  if (expected != crcOf(content.dump())) {
    problem = "its checksum does not match its content";
    return std::nullopt;
  }
  for (const auto& [key, value] : content.items()) {
    if (key != "format" && key != "sequence" && key != "values") {
      problem = fmt::format("unknown entry \"{}\"", base::excerptOfText(key));
      return std::nullopt;
    }
  }
  auto format = content.find("format");
  if (format == content.end() || !(format->is_number_integer() && *format == kSnapshotFormat)) {
    problem = format == content.end() ? std::string("it has no format")
                                      : fmt::format("unknown format {}", base::excerptOf(*format));
    return std::nullopt;
  }
  Snapshot snapshot;
  auto seq = content.find("sequence");
  if (seq == content.end() || !seq->is_number_unsigned() || seq->get<std::uint64_t>() == 0 ||
      seq->get<std::uint64_t>() > ProgressStore::kMaxSequence) {
    problem = seq == content.end() ? std::string("it has no sequence number")
                                   : fmt::format("its sequence number {} is not one from 1 to {}",
                                                 base::excerptOf(*seq), ProgressStore::kMaxSequence);
    return std::nullopt;
  }
  snapshot.seq = seq->get<std::uint64_t>();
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
      problem = fmt::format("the value of \"{}\" is {}, not a 32-bit integer", base::excerptOfText(key),
                            base::excerptOf(value));
      return std::nullopt;
    }
    if (!ProgressStore::validKey(key)) {
      problem = fmt::format("a key of {} bytes is not one the store keeps", key.size());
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

bool ProgressStore::validKey(std::string_view key) {
  return key.size() <= kMaxKeyBytes && validUtf8(key);
}

void ProgressStore::write(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    if (key.size() > kMaxKeyBytes) {
      throw std::invalid_argument(fmt::format("progress store: a key of {} bytes is too long", key.size()));
    }
    if (!validKey(key)) throw std::invalid_argument("progress store: a key is not valid UTF-8");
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
  // The first change of a store goes into a snapshot, so that a journal never stands alone and one
  // that goes missing is noticed.
  if (!forceSnapshot && !needsRepair_ && journalReady_) {
    const std::string record = encodeRecord(nextSeq_, pending_);
    if (journalSize_ + record.size() <= journalRoom_) {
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
    // Leave no half record for the next append to land behind: zeros again, as allocated (the file
    // keeps its size, which the next opening checks). If even that fails, rewrite it all.
    if (!writeAll(journalFd_, std::string(record.size(), '\0'), static_cast<off_t>(journalSize_))) {
      needsRepair_ = true;
    }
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
  // Only now is the old journal's content redundant. Until the new one is in place, the old one (or,
  // on the very first commit, none) is what a stop leaves: its records are all older than this
  // snapshot, so nothing is lost. A new file rather than the old one emptied in place: a damaged
  // journal kept aside is a second name for the old file's bytes, which must stay as evidence.
  if (!installJournal(seq)) {
    needsRepair_ = true;
    return false;
  }
  return true;
}

bool ProgressStore::installJournal(std::uint64_t seq) {
  closeJournal();
  journalReady_ = false;
  const fs::path path = folder_ / kJournalName;
  fs::path temp = path;
  temp += ".tmp";
  // Records then overwrite allocated zeros instead of growing the file, so the sync after each one
  // has no file size to commit (about a quarter less time per frame on ext4).
  const std::uint64_t room = std::clamp<std::uint64_t>(options_.compactAfterBytes,
                                                       kHeaderSize + kRecordHeader + kBodyHeader, kMaxRoom);
  const int fd = createFresh(temp);
  if (fd < 0) {
    reportFailure(fmt::format("cannot create {}: {}", temp.string(), errnoText(errno)));
    return false;
  }
  const std::string header = encodeHeader(seq, room);
  // Without the allocation (a file system that cannot), a sparse file of the same size will do: the
  // size is what tells a journal cut short.
  const auto size = static_cast<off_t>(room);
  bool ok = (::posix_fallocate(fd, 0, size) == 0 || ::ftruncate(fd, size) == 0) && writeAll(fd, header, 0) &&
            ::fsync(fd) == 0;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    reportFailure(fmt::format("cannot write a new {}: {}", path.string(), errnoText(err)));
    return false;
  }
  if (!syncFolder(folder_)) {
    const int err = errno;
    ::close(fd);
    reportFailure(fmt::format("cannot sync the folder {}: {}", folder_.string(), errnoText(err)));
    return false;
  }
  journalFd_ = fd;
  journalSize_ = header.size();
  journalRoom_ = room;
  journalReady_ = true;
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
  const fs::path path = folder_ / kJournalName;
  // The journal that opening found good; something else may have taken its name since.
  journalFd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (journalFd_ < 0 || ::fstat(journalFd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int err = journalFd_ < 0 ? errno : EINVAL;
    closeJournal();
    needsRepair_ = true;
    reportFailure(fmt::format("cannot open {}: {}", path.string(),
                              err == EINVAL ? std::string("not a regular file") : errnoText(err)));
    return false;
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
  for (int n = 2; fs::exists(fs::symlink_status(folder_ / name, ec)); ++n)
    name = prefix + utcStamp() + "-" + std::to_string(n);
  const fs::path aside = folder_ / name;
  // A second name for the same bytes: the original stays readable (the good parts of a journal are
  // still needed) until the next commit replaces it, and the damaged bytes are never copied.
  if (::link(file.c_str(), aside.c_str()) == 0) return name;
  // Copied only when it is a plain file: reading a FIFO or a device would block or never end.
  if (fs::is_regular_file(fs::symlink_status(file, ec))) {
    fs::copy_file(file, aside, ec);
    if (!ec) return name;
  }
  // A folder, or nothing else worked: moving it is all that is left, and it makes room for the
  // store's own file under that name.
  if (::rename(file.c_str(), aside.c_str()) == 0) return name;
  return {};
}

namespace {

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "; ") + part;
  return out;
}

}  // namespace

void ProgressStore::load() {
  // No folder (or a file where one is needed on its path): no store yet; the first commit says why
  // it cannot make one.
  std::error_code folderError;
  if (!fs::is_directory(folder_, folderError)) return;
  // Everything one opening finds goes into one error line: what is wrong, then what it costs.
  std::vector<std::string> problems;
  std::vector<std::string> losses;
  const auto unusable = [this](const fs::path& path, const std::string& what) {
    const std::string aside = keepAside(path);
    return fmt::format("{} {}; {}", path.string(), what,
                       aside.empty() ? "could not keep it aside" : "kept it as " + aside);
  };

  struct Copy {
    const char* name = nullptr;
    bool present = false;
    std::optional<Snapshot> snapshot;
  };
  Copy copies[2];
  copies[0].name = kSnapshotName;
  copies[1].name = kBackupName;
  for (Copy& copy : copies) {
    const fs::path path = folder_ / copy.name;
    base::FileRead file = base::readRegularFile(path, kMaxFileBytes);
    if (file.status == base::FileRead::Status::Missing) continue;
    copy.present = true;
    onDisk_ = true;
    std::string problem = file.problem;
    if (file.ok()) copy.snapshot = parseSnapshot(file.bytes, problem);
    if (!copy.snapshot) problems.push_back(unusable(path, "is damaged: " + problem));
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
  std::uint64_t highest = base;
  for (const Copy& copy : copies) {
    if (copy.snapshot) highest = std::max(highest, copy.snapshot->seq);
  }
  const bool anySnapshot = copies[0].present || copies[1].present;
  if (anySnapshot && !best) losses.push_back("no good snapshot is left");

  const fs::path journalPath = folder_ / kJournalName;
  const std::string journalName = journalPath.string();
  base::FileRead journal = base::readRegularFile(journalPath, kMaxFileBytes);
  std::optional<Header> header;
  JournalScan scan;
  bool journalGood = false;
  if (journal.status == base::FileRead::Status::Missing) {
    if (anySnapshot) {
      problems.push_back(journalName + " is missing");
      losses.push_back(fmt::format("the changes after snapshot {} are lost", base));
    }
  } else if (!journal.ok()) {
    onDisk_ = true;
    problems.push_back(unusable(journalPath, "is damaged: " + journal.problem));
    losses.push_back(fmt::format("the changes after snapshot {} are lost", base));
  } else {
    onDisk_ = true;
    const std::string_view data = journal.bytes;
    header = parseHeader(data);
    bool keptAside = false;
    const auto damaged = [&](const std::string& what) {
      if (keptAside) {
        problems.push_back(journalName + " " + what);
      } else {
        problems.push_back(unusable(journalPath, what));
        keptAside = true;
      }
    };
    if (data.empty() || data.find_first_not_of('\0') == std::string_view::npos) {
      problems.push_back(journalName + " is empty");
      losses.push_back(fmt::format("the changes after snapshot {} are lost", base));
    } else {
      if (!header) damaged("has a damaged header");
      // Records start after the header's fixed size even when it is damaged; the gap check below
      // then tells whether any record went with it.
      scan = scanJournal(data, std::min(kHeaderSize, data.size()));
      if (header && data.size() < header->room) {
        damaged(fmt::format("was cut short: {} of its {} bytes are left", data.size(), header->room));
        losses.push_back("the frames recorded after its last record may be lost");
      }
      if (header && header->seq > base) {
        // The snapshot this journal follows is gone (damaged, or replaced by an older one).
        losses.push_back(
            fmt::format("the snapshot {} that {} follows is gone, so the changes up to it are lost",
                        header->seq, journalName));
      }
      if (scan.damagedBytes > 0) {
        damaged(fmt::format("is damaged: {} bad bytes from offset {}", scan.damagedBytes, scan.damagedAt));
        losses.push_back("the frames recorded there are lost");
      }
      if (scan.tornBytes > 0) {
        // What a kill or power cut in the middle of an append leaves: that frame was never confirmed.
        problems.push_back(fmt::format("{} ends in an incomplete record ({} bytes at offset {}), dropped",
                                       journalName, scan.tornBytes, scan.goodEnd));
        losses.push_back("the last frame before the stop is lost");
      }
      journalGood = header && problems.empty() && losses.empty();
    }
  }

  std::uint64_t applied = base;
  // The records of a journal follow its snapshot without a gap; one that follows an older snapshot
  // is left from a compaction stopped before it replaced the journal, and holds nothing newer.
  std::uint64_t expected = std::max(base, header ? header->seq : base) + 1;
  if (header) highest = std::max(highest, header->seq);
  bool gapReported = scan.damagedBytes > 0;
  for (const Record& record : scan.records) {
    highest = std::max(highest, record.seq);
    if (record.seq <= applied) continue;
    if (record.seq != expected && !gapReported) {
      problems.push_back(fmt::format("{} lacks the records {} to {}", journalName,
                                     std::min(expected, record.seq), std::max(expected, record.seq) - 1));
      losses.push_back("the changes of those frames are lost");
      gapReported = true;
      journalGood = false;
    }
    for (const auto& [key, value] : record.changes) {
      if (value) {
        values_.insert_or_assign(key, *value);
      } else {
        values_.erase(key);
      }
    }
    applied = record.seq;
    expected = record.seq + 1;
  }
  nextSeq_ = highest + 1;

  if (journalGood && header->seq == base) {
    journalReady_ = true;
    journalSize_ = scan.goodEnd;
    journalRoom_ = header->room;
  } else if (anySnapshot || journal.status != base::FileRead::Status::Missing) {
    // Rewrite everything at the next durable point; a stale journal needs no report.
    needsRepair_ = true;
  }
  if (!problems.empty() || !losses.empty()) {
    if (losses.empty()) losses.push_back("nothing is lost");
    problems.insert(problems.end(), losses.begin(), losses.end());
    log_.error(fmt::format("progress store: {}; going on with {}", joined(problems),
                           best ? (folder_ / best->name).string() + (applied > base ? " and the journal" : "")
                                : std::string(applied > base ? "what the journal holds" : "empty progress")));
  }
  log_.debug(fmt::format("progress store: {} keys from {} (snapshot {}, journal up to {})", values_.size(),
                         folder_.string(), base, applied));
}

}  // namespace engine
