#include "engine/ProgressStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "base/DurableFile.h"
#include "base/RegularFile.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;
using base::errnoText;

namespace {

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
  if (values_.empty() && pending_.empty() && !needsRepair_ && !journal_.isOpen() && !onDisk_) return;
  commit(true);
}

void ProgressStore::commit(bool forceSnapshot) {
  // The first change of a store goes into a snapshot, so that a journal never stands alone and one
  // that goes missing is noticed.
  if (!forceSnapshot && !needsRepair_ && journalReady_) {
    const std::string record = SaveFormat::encodeRecord(nextSeq_, pending_);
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
  if (!journal_.writeAt(record, journalSize_)) {
    const int err = errno;
    // Leave no half record for the next append to land behind: zeros again, as allocated (the file
    // keeps its size, which the next opening checks). If even that fails, rewrite it all.
    if (!journal_.writeAt(std::string(record.size(), '\0'), journalSize_)) {
      needsRepair_ = true;
    }
    reportFailure(fmt::format("cannot append to {}: {}", path.string(), errnoText(err)));
    return false;
  }
  if (!journal_.syncData()) {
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
  const std::string text = SaveFormat::snapshotText(values_, seq);
  std::string problem;
  // The backup goes first, so at every moment one copy or the other holds this state or the last.
  if (!base::DurableFile::replace(folder_ / kBackupName, text, problem) ||
      !base::DurableFile::replace(folder_ / kSnapshotName, text, problem)) {
    reportFailure(problem);
    return false;
  }
  if (!base::syncFolder(folder_)) {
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
  if (seq == SaveFormat::kFirstSequence) {
    // Snapshot 1 was written with no journal on disk, so a stop before its journal leaves it alone,
    // which the next opening cannot tell from that journal lost. Nothing is recorded after it, so
    // there is nothing that could be lost: the next snapshot is written now, while this journal is in
    // place, and only that one takes records. Should it fail, the next commit writes it again.
    journalReady_ = false;
    return writeSnapshots();
  }
  return true;
}

bool ProgressStore::installJournal(std::uint64_t seq) {
  closeJournal();
  journalReady_ = false;
  // Records then overwrite allocated zeros instead of growing the file, so the sync after each one
  // has no file size to commit (about a quarter less time per frame on ext4). The size is also what
  // tells a journal cut short.
  const std::uint64_t room = SaveFormat::journalRoom(options_.compactAfterBytes);
  const std::string header = SaveFormat::encodeHeader(seq, room);
  std::string problem;
  base::DurableFile journal =
      base::DurableFile::replaceAllocated(folder_ / kJournalName, header, room, problem);
  if (!journal.isOpen()) {
    reportFailure(problem);
    return false;
  }
  if (!base::syncFolder(folder_)) {
    const int err = errno;
    reportFailure(fmt::format("cannot sync the folder {}: {}", folder_.string(), errnoText(err)));
    return false;
  }
  journal_ = std::move(journal);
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
  base::syncFolder(folder_.has_parent_path() ? folder_.parent_path() : fs::path("."));
  return true;
}

bool ProgressStore::openJournal() {
  if (journal_.isOpen()) return true;
  const fs::path path = folder_ / kJournalName;
  // The journal that opening found good; something else may have taken its name since.
  std::string problem;
  journal_ = base::DurableFile::openExisting(path, problem);
  if (!journal_.isOpen()) {
    needsRepair_ = true;
    reportFailure(fmt::format("cannot open {}: {}", path.string(), problem));
    return false;
  }
  onDisk_ = true;
  return true;
}

void ProgressStore::closeJournal() {
  journal_.close();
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
  fs::create_hard_link(file, aside, ec);
  if (!ec) return name;
  // Copied only when it is a plain file: reading a FIFO or a device would block or never end.
  if (fs::is_regular_file(fs::symlink_status(file, ec))) {
    fs::copy_file(file, aside, ec);
    if (!ec) return name;
  }
  // A folder, or nothing else worked: moving it is all that is left, and it makes room for the
  // store's own file under that name.
  fs::rename(file, aside, ec);
  if (!ec) return name;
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
    std::optional<SaveFormat::Snapshot> snapshot;
  };
  Copy copies[2];
  copies[0].name = kSnapshotName;
  copies[1].name = kBackupName;
  for (Copy& copy : copies) {
    const fs::path path = folder_ / copy.name;
    base::FileRead file = base::readRegularFile(path, SaveFormat::kMaxFileBytes);
    if (file.status == base::FileRead::Status::Missing) continue;
    copy.present = true;
    onDisk_ = true;
    std::string problem = file.problem;
    if (file.ok()) copy.snapshot = SaveFormat::parseSnapshot(file.bytes, problem);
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
  base::FileRead journal = base::readRegularFile(journalPath, SaveFormat::kMaxFileBytes);
  std::optional<SaveFormat::Header> header;
  SaveFormat::JournalScan scan;
  bool journalGood = false;
  if (journal.status == base::FileRead::Status::Missing) {
    // A store stopped in its first commit, after snapshot 1 and before its journal: nothing follows
    // snapshot 1, so nothing is lost (see the class comment).
    if (anySnapshot && base != SaveFormat::kFirstSequence) {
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
    header = SaveFormat::parseHeader(data);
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
      scan = SaveFormat::scanJournal(data, std::min(SaveFormat::kHeaderSize, data.size()));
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
  for (const SaveFormat::Record& record : scan.records) {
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

  // Frames are never recorded after snapshot 1: a store found there writes a new snapshot first.
  if (journalGood && header->seq == base && base != SaveFormat::kFirstSequence) {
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
