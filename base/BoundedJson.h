#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace base {

// How deeply arrays and objects may nest in any JSON the game reads. nlohmann's parser and
// destructor are iterative, but dump(), comparison and our own decoders recurse; refusing deeper
// text at the door keeps every later walk of a parsed value within a small, fixed stack depth.
// No file the game writes or ships nests past 8.
inline constexpr int kMaxJsonDepth = 64;

// Text that is not JSON the game accepts: a syntax error, a number out of range, or nesting past
// kMaxJsonDepth. `byte()` is the 1-based offset the parser stopped at (0 when unknown).
class JsonTextError : public std::runtime_error {
 public:
  JsonTextError(std::size_t byte, const std::string& reason) : std::runtime_error(reason), byte_(byte) {}
  std::size_t byte() const { return byte_; }

 private:
  std::size_t byte_;
};

// Parses `text` as one JSON value; throws JsonTextError.
nlohmann::json parseBoundedJson(std::string_view text);

// A short, printable quotation of a value for a message: compact JSON cut to about `limit`
// characters with "..." when longer; text that is not valid UTF-8 is shown with replacements
// rather than throwing.
std::string excerptOf(const nlohmann::json& value, std::size_t limit = 60);
// The same for raw text.
std::string excerptOfText(std::string_view text, std::size_t limit = 60);

}  // namespace base
