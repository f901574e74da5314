/*
 * Forges save bytes in layers: putLe and crc32Of supply the fields, framed wraps a body in them,
 * and forgedRecord fills such a body.
 */
#include "tests/support/SaveBytes.h"

namespace testsupport {

std::uint32_t crc32Of(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    // The mask is all ones when the low bit is set and zero when not, so the polynomial is applied
    // without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
}

std::string framed(const std::string& magic, const std::string& body) {
  std::string length;
  putLe(length, body.size(), 4);
  std::string out = magic + length;
  putLe(out, crc32Of(length + body), 4);
  return out + body;
}

std::string forgedRecord(std::uint64_t seq, const std::string& key, std::int32_t value) {
  std::string body;
  putLe(body, seq, 8);
  putLe(body, 1, 4);
  body.push_back('\x01');
  putLe(body, key.size(), 4);
  body += key;
  putLe(body, static_cast<std::uint32_t>(value), 4);
  return framed("PGJ1", body);
}

std::string checksummedSnapshot(nlohmann::json content) {
  // The right side runs first, so the checksum covers the compact text from before this key is
  // set, not the indented text returned.
  content["crc32"] = crc32Of(content.dump());
  return content.dump(2);
}

}  // namespace testsupport
