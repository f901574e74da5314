#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/DurableFile.h"
#include "engine/SaveFormat.h"

namespace engine {

class Log;

struct ProgressStoreOptions {
  // The journal is folded into a fresh snapshot once it would grow past this size. Small values
  // only make compaction more frequent; they never change what is kept.
  std::size_t compactAfterBytes = 64 * 1024;
};

// The game's saved progress: int32 values under case-sensitive string keys, durable per frame.
//
// On disk, in `folder` (engine/SaveFormat.h has the bytes of each file):
//   progress.json       snapshot (readable JSON with a checksum and the sequence number it covers)
//   progress.json.bak   a second copy of the same snapshot, so one damaged copy costs nothing
//   progress.journal    a header naming the snapshot it follows and the room allocated for it, then
//                       one checksummed record per frame that changed something since that snapshot,
//                       written into the allocated room (zeros past the last record are free room)
//
// Every journal record and every snapshot carries a sequence number; reopening takes the newest
// snapshot copy that checks out and replays the journal records that are newer than it. Only what the
// store itself writes is trusted: a snapshot without its checksum, a sequence number out of range, a
// key that is not valid UTF-8, anything but a regular file or JSON nested past base::kMaxJsonDepth is
// refused as damage. Every store on disk has a snapshot and a journal that follows it, so a journal
// that is missing, emptied, cut short or missing records, and a snapshot older than its journal, are
// losses too. The one snapshot that may stand alone is a store's first (sequence 1): it is written
// before any journal exists, so a stop between the two leaves it without one. No frame is ever
// recorded after it (the first commit goes straight on to a second snapshot, and a store found at
// snapshot 1 takes its next change into a new one), so its journal missing costs nothing, whichever
// way it came about, and is not reported. A save from a build before that rule may hold frames
// recorded after snapshot 1; the first change made to it moves it on, and until then a loss of its
// journal cannot be told from that stop. Whatever one opening finds is reported in one error line;
// damaged files are kept aside as "<name>.damaged-<UTC time>", and everything is rewritten at the
// next durable point, so the next opening is quiet. The player loses at most the frames whose
// records were damaged or lost.
//
// Nothing is created on disk until the first change is made durable, so a run that stops at start-up
// leaves the folder as it was (apart from the names under which damaged files are kept aside).
// Single-threaded: all calls come from the main thread.
class ProgressStore {
 public:
  ProgressStore(std::filesystem::path folder, Log& log, ProgressStoreOptions options = {});
  // Makes pending changes durable as endFrame would; a kill before that may lose them.
  ~ProgressStore();
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  // 0 when absent.
  std::int32_t read(std::string_view key) const;
  bool contains(std::string_view key) const;
  // Throws std::invalid_argument for a key that is not valid UTF-8 or is longer than kMaxKeyBytes:
  // the snapshot could not hold it, and the game's keys are fixed names.
  void write(std::string_view key, std::int32_t value);
  void remove(std::string_view key);

  // Both make every change so far durable (on disk, synced) before they return, and both do nothing
  // at all when nothing changed since the last time. endFrame is called by the frame loop at the end
  // of each frame; flush is the game's explicit request.
  void flush();
  void endFrame();

  // Writes a fresh snapshot (both copies) of everything now and empties the journal.
  void compact();

  const std::filesystem::path& folder() const { return folder_; }
  // Whether the last attempt to reach the disk failed; the changes are then kept and retried.
  bool failing() const { return failing_; }

  static constexpr std::size_t kMaxKeyBytes = SaveFormat::kMaxKeyBytes;
  static constexpr std::uint64_t kMaxSequence = SaveFormat::kMaxSequence;
  // Whether `key` can be stored: valid UTF-8 and at most kMaxKeyBytes long.
  static bool validKey(std::string_view key) { return SaveFormat::validKey(key); }
  static constexpr const char* kSnapshotName = SaveFormat::kSnapshotName;
  static constexpr const char* kBackupName = SaveFormat::kBackupName;
  static constexpr const char* kJournalName = SaveFormat::kJournalName;

 private:
  using Values = SaveFormat::Values;
  using Changes = SaveFormat::Changes;

  void load();
  void commit(bool forceSnapshot);
  bool appendRecord(const std::string& record);
  bool writeSnapshots();
  bool ensureFolder();
  bool openJournal();
  // Puts a new journal that follows snapshot `seq` in place of the old one.
  bool installJournal(std::uint64_t seq);
  void closeJournal();
  void reportFailure(const std::string& what);
  void recovered();
  // Gives a damaged file a second name; returns that name, or "" when it could not.
  std::string keepAside(const std::filesystem::path& file);

  std::filesystem::path folder_;
  Log& log_;
  ProgressStoreOptions options_;
  Values values_;
  Changes pending_;                // this frame's net changes, already applied to values_
  std::uint64_t nextSeq_ = 1;      // sequence number of the next record or snapshot
  std::uint64_t journalSize_ = 0;  // where the next record goes
  std::uint64_t journalRoom_ = 0;  // bytes allocated for the journal; records never go past them
  base::DurableFile journal_;      // open while journalReady_, or once a record has been appended
  bool journalReady_ = false;      // the journal on disk follows the newest snapshot and takes records
  bool needsRepair_ = false;       // a damaged or torn file was read: rewrite everything at the next commit
  bool onDisk_ = false;            // some file of the store exists, so compact() has something to rewrite
  bool failing_ = false;
};

}  // namespace engine
