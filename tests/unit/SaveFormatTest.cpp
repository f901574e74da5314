/*
 * Checks the byte layout of the save journal and the text of the snapshot from both sides: what
 * SaveFormat writes must read back, and what it would not write must be refused. The helpers here
 * and in the test support build bytes apart from the encoders, so an encoder and parser that
 * change together still fail against them. Most refused inputs carry a good checksum, which leaves
 * the rule under test as the ground for refusal. The journal scan is tried on whole, damaged and
 * torn records, and the limits on both sides of their edges.
 */
#include "engine/SaveFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/SaveBytes.h"

namespace engine {
namespace {

using nlohmann::json;
using testsupport::checksummedSnapshot;
using testsupport::forgedRecord;
using testsupport::framed;
using testsupport::putLe;

// The two ends of the stored value's range: both must survive a round trip, and one step past
// either is refused in a snapshot.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Two eight-byte numbers, sequence then room, framed with a checksum that matches them. Values out
// of range are written as given, so a header can be well formed and still break a rule.
std::string headerBytes(std::uint64_t seq, std::uint64_t room) {
  std::string body;
  putLe(body, seq, 8);
  putLe(body, room, 8);
  return framed("PGJH", body);
}

// A record body of `count` changes given as raw bytes, framed with a good checksum.
std::string recordWith(std::uint64_t seq, std::uint32_t count, const std::string& changes) {
  // The count is not checked against the changes, so a case can claim two and supply one. Sequence
  // and count take 8 + 4 = 12 bytes, the least a record body can have.
  std::string body;
  putLe(body, seq, 8);
  putLe(body, count, 4);
  return framed("PGJ1", body + changes);
}

// One byte of kind, four of key length, the key, then four of value if there is one. Kind 1 is a
// set and needs its value; kind 2 goes without.
std::string change(std::uint8_t kind, const std::string& key, std::optional<std::int32_t> value) {
  std::string out(1, static_cast<char>(kind));
  putLe(out, key.size(), 4);
  out += key;
  if (value) putLe(out, static_cast<std::uint32_t>(*value), 4);
  return out;
}

TEST(SaveFormatTest, WhatIsWrittenReadsBackTheSame) {
  const std::string header = SaveFormat::encodeHeader(7, 4096);
  EXPECT_EQ(header, headerBytes(7, 4096)) << "the header's bytes are the format's, not the code's of the day";
  ASSERT_EQ(header.size(), SaveFormat::kHeaderSize);
  const auto parsedHeader = SaveFormat::parseHeader(header);
  ASSERT_TRUE(parsedHeader);
  EXPECT_EQ(parsedHeader->seq, 7u);
  EXPECT_EQ(parsedHeader->room, 4096u);

  // Covers the empty key, both ends of the value range and a change that carries no value.
  const SaveFormat::Changes changes = {{"", 1}, {"UserMoney", kMax}, {"checkp", std::nullopt}, {"x", kMin}};
  const std::string record = SaveFormat::encodeRecord(9, changes);
  // Four bytes of junk and a start of 4 show that parsing begins at the given offset, not at the
  // front of the text.
  const auto parsed = SaveFormat::parseRecord("junk" + record, 4);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->seq, 9u);
  // The size takes in the framing as well as the body, so offset plus size is where the next
  // record starts.
  EXPECT_EQ(parsed->size, record.size());
  EXPECT_EQ(SaveFormat::Changes(parsed->changes.begin(), parsed->changes.end()), changes);
  // One set, as a forger outside the store writes it.
  EXPECT_EQ(SaveFormat::encodeRecord(3, {{"Roof", 2}}), forgedRecord(3, "Roof", 2));

  // The second key's literal is split because a hex escape takes in every hex digit after it:
  // unsplit, the "e" would become part of \x9f.
  const SaveFormat::Values values = {{"", 0},
                                     {"Gr\xc3\xbc\xc3\x9f"
                                      "e",
                                      kMin},
                                     {"UserMoney", kMax}};
  std::string problem;
  const auto snapshot = SaveFormat::parseSnapshot(SaveFormat::snapshotText(values, 12), problem);
  ASSERT_TRUE(snapshot) << problem;
  EXPECT_EQ(snapshot->values, values);
  EXPECT_EQ(snapshot->seq, 12u);
}

TEST(SaveFormatTest, HeadersTheStoreWouldNeverWriteAreRefused) {
  std::string flipped = headerBytes(1, 4096);
  // One bit is turned after the checksum was made, so the two no longer agree.
  flipped[14] ^= 0x01;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"cut short", headerBytes(1, 4096).substr(0, SaveFormat::kHeaderSize - 1)},
      {"a record's magic", "PGJ1" + headerBytes(1, 4096).substr(4)},
      {"a damaged byte", flipped},
      {"sequence 0", headerBytes(0, 4096)},
      {"a sequence past the range", headerBytes(SaveFormat::kMaxSequence + 1, 4096)},
      {"less room than the header", headerBytes(1, SaveFormat::kHeaderSize - 1)},
      {"more room than a record may hold", headerBytes(1, (std::uint64_t{16} << 20) + 1)},
  };
  for (const auto& c : cases) EXPECT_FALSE(SaveFormat::parseHeader(c.bytes)) << c.name;
  // The edges themselves are accepted: the highest sequence, and room for the header alone.
  EXPECT_TRUE(SaveFormat::parseHeader(headerBytes(SaveFormat::kMaxSequence, SaveFormat::kHeaderSize)));
}

TEST(SaveFormatTest, RecordsTheStoreWouldNeverWriteAreRefused) {
  std::string flipped = forgedRecord(3, "Roof", 2);
  flipped.back() ^= 0x10;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a damaged byte", flipped},
      {"cut short", forgedRecord(3, "Roof", 2).substr(0, 20)},
      {"a body shorter than its header", framed("PGJ1", std::string(11, '\0'))},
      {"an unknown kind of change", recordWith(3, 1, change(3, "Roof", 2))},
      {"a set without its value", recordWith(3, 1, change(1, "Roof", std::nullopt))},
      {"more changes than it holds", recordWith(3, 2, change(1, "Roof", 2))},
      {"bytes after its changes", recordWith(3, 1, change(2, "Roof", std::nullopt) + "x")},
      {"a key that is not UTF-8", forgedRecord(3, "bad \xff key", 7)},
      {"a key past the longest", forgedRecord(3, std::string(SaveFormat::kMaxKeyBytes + 1, 'k'), 7)},
      {"sequence 0", forgedRecord(0, "x", 7)},
      {"a sequence past the range", forgedRecord(SaveFormat::kMaxSequence + 1, "x", 7)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(SaveFormat::parseRecord(c.bytes, 0)) << c.name;
    // Again with zeros behind it, as in a journal with room left: a record that is too short must
    // not be completed from the bytes that follow its end.
    EXPECT_FALSE(SaveFormat::parseRecord(c.bytes + std::string(64, '\0'), 0))
        << c.name << ", with room after it";
  }
  // The start is 5 in a text of 4 bytes; taking one from the other unsigned would wrap to a huge
  // remaining length.
  EXPECT_FALSE(SaveFormat::parseRecord("PGJ1", 5)) << "a start past the end";
  EXPECT_TRUE(SaveFormat::parseRecord(forgedRecord(3, std::string(SaveFormat::kMaxKeyBytes, 'k'), 7), 0));
}

TEST(SaveFormatTest, AJournalScanFindsGoodRecordsAroundDamageAndTellsATornTailFromRoom) {
  const std::string header = SaveFormat::encodeHeader(1, 4096);
  const std::string a = forgedRecord(2, "a", 1);
  const std::string b = forgedRecord(3, "b", 2);
  const std::string c = forgedRecord(4, "c", 3);
  const std::string room(100, '\0');

  auto scan = SaveFormat::scanJournal(header + a + b + room, header.size());
  ASSERT_EQ(scan.records.size(), 2u);
  // The good end lies right after the last whole record; the zeros beyond it count neither as
  // damage nor as a torn tail.
  EXPECT_EQ(scan.goodEnd, header.size() + a.size() + b.size());
  EXPECT_EQ(scan.damagedBytes + scan.tornBytes, 0u);

  std::string damaged = b;
  // The middle record is spoilt but a good one follows, so its whole length counts as damage and
  // the scan goes on to sequence 4, despite the gap after 2.
  damaged[15] ^= 0x04;
  scan = SaveFormat::scanJournal(header + a + damaged + c + room, header.size());
  ASSERT_EQ(scan.records.size(), 2u);
  EXPECT_EQ(scan.records[1].seq, 4u);
  EXPECT_EQ(scan.damagedAt, header.size() + a.size());
  EXPECT_EQ(scan.damagedBytes, damaged.size());
  EXPECT_EQ(scan.tornBytes, 0u);

  // An append cut off by a stop: its first bytes, then the zeros the room already held.
  const std::string torn = c.substr(0, c.size() - 6) + std::string(6, '\0');
  // Nothing good follows the broken bytes this time, which makes them a torn tail and not damage,
  // and the good end stays before them.
  scan = SaveFormat::scanJournal(header + a + b + torn + room, header.size());
  ASSERT_EQ(scan.records.size(), 2u);
  EXPECT_EQ(scan.goodEnd, header.size() + a.size() + b.size());
  // Counted to its last byte that is not a zero: zeros are room, whatever they once were meant to be.
  EXPECT_EQ(scan.tornBytes, torn.find_last_not_of('\0') + 1);
  EXPECT_EQ(scan.damagedBytes, 0u);
}

TEST(SaveFormatTest, SnapshotsTheStoreWouldNeverWriteAreRefusedWithTheReason) {
  const json good = {{"format", 1}, {"sequence", 3}, {"values", {{"UserMoney", 5}}}};
  // Changes or adds one entry in a copy and then makes the checksum anew, so the refusal comes
  // from that entry and not from a mismatch.
  const auto with = [&good](const char* key, json value) {
    json content = good;
    content[key] = std::move(value);
    return checksummedSnapshot(content);
  };
  std::string changed = checksummedSnapshot(good);
  // Both texts are 14 characters long, so only the digit differs, and the checksum in the text is
  // still that of the value 5.
  changed.replace(changed.find("\"UserMoney\": 5"), 14, "\"UserMoney\": 6");
  std::string nested = "[";
  // 301 brackets are opened and none closed; the reason must be the depth, not the early end of
  // the text.
  for (int i = 0; i < 300; ++i) nested += "[";
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"{", "at byte"},
      {nested, "deep"},
      {"[1, 2]", "not a JSON object"},
      {good.dump(), "no checksum"},
      {R"({"crc32": -1, "format": 1})", "not an unsigned number"},
      {changed, "does not match"},
      {with("extra", 1), "unknown entry \"extra\""},
      {with("format", 2), "unknown format 2"},
      {with("sequence", 0), "not one from 1 to"},
      {with("sequence", SaveFormat::kMaxSequence + 1), "not one from 1 to"},
      {with("values", {{"UserMoney", std::int64_t{kMax} + 1}}), "not a 32-bit integer"},
      {with("values", {{"UserMoney", std::int64_t{kMin} - 1}}), "not a 32-bit integer"},
      {with("values", {{"UserMoney", 1.5}}), "not a 32-bit integer"},
      {with("values", {{std::string(SaveFormat::kMaxKeyBytes + 1, 'k'), 1}}), "is not one the store keeps"},
      {with("values", json::array()), "no \"values\" object"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a reason left by an earlier one cannot satisfy the search below.
    std::string problem;
    const auto snapshot = SaveFormat::parseSnapshot(c.text, problem);
    EXPECT_FALSE(snapshot) << c.reason;
    EXPECT_NE(problem.find(c.reason), std::string::npos)
        << "\"" << problem << "\" lacks \"" << c.reason << "\"";
  }
}

TEST(SaveFormatTest, KeysAreValidUtf8OfAtMostTheLongestLength) {
  // The third key has characters of two, three and four bytes and ends on U+10FFFF, the last code
  // point; \xf4\x90\x80\x80 would be U+110000, one past it. The overlong \xc0\xaf carries the bits
  // of 0x2F, which has to be written as one byte.
  const struct {
    std::string key;
    bool valid;
  } cases[] = {
      {"", true},
      {"UserMoney", true},
      {"\xc3\xbc \xe2\x82\xac \xf0\x9f\x9a\x8c \xf4\x8f\xbf\xbf", true},
      {std::string(SaveFormat::kMaxKeyBytes, 'k'), true},
      {std::string(SaveFormat::kMaxKeyBytes + 1, 'k'), false},
      {"\xff", false},
      {"\x80", false},
      {std::string("x\xc3", 2), false},
      {"\xc0\xaf", false},          // overlong '/'
      {"\xe0\x80\xaf", false},      // overlong, three bytes
      {"\xf0\x80\x80\xaf", false},  // overlong, four bytes
      {"\xed\xa0\x80", false},      // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xe2\x28\xa1", false},      // a continuation byte missing
  };
  // A failure prints the key's length, as dumping the key itself as JSON would throw on invalid
  // UTF-8.
  for (const auto& c : cases) EXPECT_EQ(SaveFormat::validKey(c.key), c.valid) << json(c.key.size()).dump();
}

TEST(SaveFormatTest, AJournalsRoomHoldsAtLeastAHeaderAndOneEmptyRecordAndAtMostOneFullRecord) {
  // A wish for 0 is raised to the least useful size: the header plus 24 bytes for a record without
  // changes, 12 of them its sequence and count.
  EXPECT_EQ(SaveFormat::journalRoom(0), SaveFormat::kHeaderSize + 24);
  EXPECT_EQ(SaveFormat::journalRoom(64 * 1024), 64u * 1024);
  // The largest wish is cut to 16 x 1,048,576 = 16,777,216 bytes, the same limit that the header
  // test oversteps by one.
  EXPECT_EQ(SaveFormat::journalRoom(std::numeric_limits<std::uint64_t>::max()), std::uint64_t{16} << 20);
}

}  // namespace
}  // namespace engine
