#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

// Save files forged the way the store writes its own, computed here apart from the store's code so
// that a test can put a good checksum on anything.

// CRC-32 with the zlib polynomial.
std::uint32_t crc32Of(const std::string& bytes);
// `value`'s `bytes` low bytes, least significant first.
void putLe(std::string& out, std::uint64_t value, int bytes);
// Magic, body length, checksum of the length field and the body, then the body.
std::string framed(const std::string& magic, const std::string& body);
// A journal record that sets one key.
std::string forgedRecord(std::uint64_t seq, const std::string& key, std::int32_t value);
// A snapshot with a good checksum over whatever `content` holds.
std::string checksummedSnapshot(nlohmann::json content);

}  // namespace testsupport
