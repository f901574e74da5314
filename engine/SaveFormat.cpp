/*
 * Turns the store's values and changes into bytes and back, working on strings in memory and
 * opening no file. A snapshot is JSON text with the values, a sequence number and a checksum. The
 * journal is binary: a header, and records that list keys set or removed. Header and record share
 * one frame of magic, length, checksum and body, and each parser repeats the layout of its
 * encoder, so the two must change together. Parsers return nothing when a check fails, and
 * scanJournal relies on that to step over damaged stretches.
 */
#include "engine/SaveFormat.h"

#include <zlib.h>

#include <fmt/format.h>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/BoundedJson.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr char kMagic[4] = {'P', 'G', 'J', '1'};
constexpr char kHeaderMagic[4] = {'P', 'G', 'J', 'H'};
constexpr std::size_t kHeaderBody = 16;
// Magic, length and checksum, four bytes each. The 12 of the next constant are a record's sequence
// number, eight bytes, and its count of changes, four.
constexpr std::size_t kRecordHeader = 12;
constexpr std::size_t kBodyHeader = 12;
constexpr std::uint32_t kMaxBody = 16u << 20;
constexpr std::uint8_t kSet = 1;
constexpr std::uint8_t kRemove = 2;
constexpr int kSnapshotFormat = 1;
// The most room a journal is given, whatever the options ask.
constexpr std::uint64_t kMaxRoom = kMaxBody;

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void putU32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xffu));
}

void putU64(std::string& out, std::uint64_t v) {
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xffu));
}

// Checks no bounds: the caller makes sure that four bytes lie at `pos`. Going through unsigned
// char keeps a byte of 0x80 or more from turning negative where char is signed.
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

std::string frame(const char (&magic)[4], const std::string& body) {
  std::string out(magic, 4);
  putU32(out, static_cast<std::uint32_t>(body.size()));
  // The checksum covers the length field as well as the body, so a damaged length is caught too.
  putU32(out, crcOf(out.substr(4, 4) + body));
  out += body;
  return out;
}

// The lead byte tells how many bytes follow and gives the point's top bits: C3 A9 has one more
// byte and becomes (3 << 6) | 0x29, which is 0xE9. C0 and C1 are left out of the first range
// because they could only begin overlong forms.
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

}  // namespace

// The limit counts bytes, not characters, and an empty key passes.
bool SaveFormat::validKey(std::string_view key) {
  return key.size() <= kMaxKeyBytes && validUtf8(key);
}

std::string SaveFormat::encodeHeader(std::uint64_t seq, std::uint64_t room) {
  std::string body;
  putU64(body, seq);
  putU64(body, room);
  return frame(kHeaderMagic, body);
}

std::optional<SaveFormat::Header> SaveFormat::parseHeader(std::string_view data) {
  if (data.size() < kHeaderSize || data.compare(0, 4, kHeaderMagic, 4) != 0 ||
      getU32(data, 4) != kHeaderBody) {
    return std::nullopt;
  }
  // Joins the same bytes that `frame` put under the checksum: the length field and the body,
  // without the magic or the checksum itself.
  std::string covered(data.substr(4, 4));
  covered += data.substr(12, kHeaderBody);
  if (crcOf(covered) != getU32(data, 8)) return std::nullopt;
  Header header{getU64(data, 12), getU64(data, 20)};
  // Sequence 0 is "no snapshot yet", which no journal follows.
  if (header.seq == 0 || header.seq > kMaxSequence || header.room < kHeaderSize || header.room > kMaxRoom) {
    return std::nullopt;
  }
  return header;
}

std::uint64_t SaveFormat::journalRoom(std::uint64_t wanted) {
  // The lower limit leaves space for the header and one record without changes; the upper is the
  // 16 MiB beyond which parseHeader refuses a header.
  return std::clamp<std::uint64_t>(wanted, kHeaderSize + kRecordHeader + kBodyHeader, kMaxRoom);
}

std::string SaveFormat::encodeRecord(std::uint64_t seq, const Changes& changes) {
  std::string body;
  putU64(body, seq);
  putU32(body, static_cast<std::uint32_t>(changes.size()));
  for (const auto& [key, value] : changes) {
    // A set entry for the key "hp" takes 1 + 4 + 2 + 4 = 11 bytes and a removal 7, as it has no
    // value. With the frame's 12 bytes and the body's first 12, a record of that one set is 35
    // bytes long.
    body.push_back(static_cast<char>(value ? kSet : kRemove));
    putU32(body, static_cast<std::uint32_t>(key.size()));
    body += key;
    if (value) putU32(body, static_cast<std::uint32_t>(*value));
  }
  return frame(kMagic, body);
}

std::optional<SaveFormat::Record> SaveFormat::parseRecord(std::string_view data, std::size_t pos) {
  // The order matters: `pos` is compared with the size first, so the unsigned subtraction after it
  // cannot wrap round.
  if (pos > data.size() || data.size() - pos < kRecordHeader || data.compare(pos, 4, kMagic, 4) != 0)
    return std::nullopt;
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
  if (record.seq == 0 || record.seq > kMaxSequence) return std::nullopt;
  const std::uint32_t count = getU32(body, 8);
  std::size_t at = kBodyHeader;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Five bytes are the kind and the key's length. `at` never passes the end of the body, which
    // keeps these subtractions from wrapping.
    if (body.size() - at < 5) return std::nullopt;
    const auto kind = static_cast<std::uint8_t>(body[at]);
    const std::uint32_t keyLength = getU32(body, at + 1);
    at += 5;
    if ((kind != kSet && kind != kRemove) || keyLength > kMaxKeyBytes ||
        body.size() - at < keyLength + (kind == kSet ? 4u : 0u)) {
      return std::nullopt;
    }
    std::string key(body.substr(at, keyLength));
    if (!validKey(key)) return std::nullopt;
    at += keyLength;
    std::optional<std::int32_t> value;
    if (kind == kSet) {
      // Negative values come back through the same four bytes: -1 was written as FF FF FF FF.
      value = static_cast<std::int32_t>(getU32(body, at));
      at += 4;
    }
    record.changes.emplace_back(std::move(key), value);
  }
  if (at != body.size()) return std::nullopt;
  // Includes the frame, so scanJournal reaches the next record by adding it.
  record.size = kRecordHeader + length;
  return record;
}

// Walks the records from `start`. Where one does not parse, what follows is unused zeros, a
// damaged stretch with a good record after it, or a torn tail with none. If good records end at
// 135 and the only other one runs from 170 to 205, damagedAt is 135, damagedBytes 35 and goodEnd
// 205.
SaveFormat::JournalScan SaveFormat::scanJournal(std::string_view data, std::size_t start) {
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
    // The magic can turn up by chance inside damaged bytes, so a match counts only if a whole
    // record parses there. The one found is parsed again at the top of the outer loop, which is
    // where it is added.
    while ((next = data.find(std::string_view(kMagic, 4), next + 1)) != std::string_view::npos) {
      if ((found = parseRecord(data, next))) break;
    }
    if (!found) {
      // Counts up to the last byte that is not zero, leaving out the unused room: from 200 to a
      // last such byte at 219 makes 20.
      scan.tornBytes = lastByte + 1 - pos;
      break;
    }
    if (scan.damagedBytes == 0) scan.damagedAt = pos;
    scan.damagedBytes += next - pos;
    pos = next;
  }
  return scan;
}

std::string SaveFormat::snapshotText(const Values& values, std::uint64_t seq) {
  json content = json::object();
  content["format"] = kSnapshotFormat;
  content["sequence"] = seq;
  json& stored = content["values"] = json::object();
  for (const auto& [key, value] : values) stored[key] = value;
  // Over the compact form, which nlohmann-json writes with sorted keys and so reproducibly.
  content["crc32"] = crcOf(content.dump());
  return content.dump(2) + "\n";
}

std::optional<SaveFormat::Snapshot> SaveFormat::parseSnapshot(const std::string& text, std::string& problem) {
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
  // The checksum was taken before its own entry was added, so that entry is removed before
  // comparing; its value is read first because erasing ends the iterator. As the compact form is
  // compared, changed spacing or key order in the text does not matter.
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
      seq->get<std::uint64_t>() > kMaxSequence) {
    problem = seq == content.end() ? std::string("it has no sequence number")
                                   : fmt::format("its sequence number {} is not one from 1 to {}",
                                                 base::excerptOf(*seq), kMaxSequence);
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
    // Unsigned numbers are compared as such: taken as a signed 64-bit number, 18446744073709551615
    // would turn into -1 and pass. A number with a fraction part, even 1.0, takes neither branch
    // and is refused.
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
    if (!validKey(key)) {
      problem = fmt::format("a key of {} bytes is not one the store keeps", key.size());
      return std::nullopt;
    }
    snapshot.values.emplace(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
  }
  return snapshot;
}

}  // namespace engine
