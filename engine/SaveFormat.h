#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The bytes of the progress store's files, with no disk in sight: what the store writes, and what it
// accepts back. Only what the store itself writes is accepted, so everything else reads as damage.
//
//   progress.json, progress.json.bak   snapshot: readable JSON with a checksum and its sequence number
//   progress.journal                   a header naming the snapshot it follows and the room allocated
//                                      for it, then one checksummed record per durable frame, written
//                                      into that room (zeros past the last record are free room)
//
// Journal header and records, all integers little-endian and framed alike:
//   magic u32 | body length u32 | crc32 u32 of (length field + body) | body
//   header body = sequence u64 of the snapshot it follows | room u64 (the file's allocated size)
//   record body = sequence u64 | change count u32 | changes
//   change = kind u8 (1 set, 2 remove) | key length u32 | key bytes | value i32 (set only)
// The magic lets a reader find the next good record after damaged bytes instead of giving up on the
// rest of the file. The room lets it tell a journal cut short from one that simply has room left.
class SaveFormat {
 public:
  using Values = std::map<std::string, std::int32_t, std::less<>>;
  // A frame's net changes: a value to set, or nothing to remove the key.
  using Changes = std::map<std::string, std::optional<std::int32_t>, std::less<>>;

  struct Header {
    std::uint64_t seq = 0;
    std::uint64_t room = 0;
  };
  struct Record {
    std::uint64_t seq = 0;
    std::vector<std::pair<std::string, std::optional<std::int32_t>>> changes;
    std::size_t size = 0;  // bytes in the file, header included
  };
  struct JournalScan {
    std::vector<Record> records;
    std::size_t goodEnd = 0;       // where the next record may be appended
    std::size_t damagedBytes = 0;  // bad bytes between good records
    std::size_t damagedAt = 0;     // offset of the first of them
    std::size_t tornBytes = 0;     // bad bytes after the last good record
  };
  struct Snapshot {
    Values values;
    std::uint64_t seq = 0;
  };

  static constexpr const char* kSnapshotName = "progress.json";
  static constexpr const char* kBackupName = "progress.json.bak";
  static constexpr const char* kJournalName = "progress.journal";

  static constexpr std::size_t kMaxKeyBytes = 1024;
  // One sequence number per durable frame: at 60 frames a second this lasts for millennia, so a
  // larger number was not written by the store (and would soon wrap the next one to 0).
  static constexpr std::uint64_t kMaxSequence = std::uint64_t{1} << 48;
  // The number of a store's first snapshot (0 is "no snapshot yet"). It is written before the journal
  // that follows it, and no frame is ever recorded after it (engine/ProgressStore.h says why).
  static constexpr std::uint64_t kFirstSequence = 1;
  static constexpr std::size_t kHeaderSize = 12 + 16;
  // Far beyond any real save; a larger file is not ours and is not worth reading into memory.
  static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

  // Whether `key` can be stored: valid UTF-8 and at most kMaxKeyBytes long.
  static bool validKey(std::string_view key);

  static std::string encodeHeader(std::uint64_t seq, std::uint64_t room);
  // The header at the start of `data`, or nothing when it is not one the store would write.
  static std::optional<Header> parseHeader(std::string_view data);
  // The room a journal is given when `wanted` bytes are asked for: at least a header and one empty
  // record, at most what one record may hold.
  static std::uint64_t journalRoom(std::uint64_t wanted);

  static std::string encodeRecord(std::uint64_t seq, const Changes& changes);
  // A record that starts exactly at `pos`, or nothing when the bytes there are not one.
  static std::optional<Record> parseRecord(std::string_view data, std::size_t pos);
  // Every good record from `start` on, and where the damaged and torn bytes are.
  static JournalScan scanJournal(std::string_view data, std::size_t start);

  static std::string snapshotText(const Values& values, std::uint64_t seq);
  // The snapshot in `text`, or nothing with `problem` saying what is wrong with it.
  static std::optional<Snapshot> parseSnapshot(const std::string& text, std::string& problem);
};

}  // namespace engine
