#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

// The one way the game reads a JSON file it ships (scene files, settings in config/). Every refusal
// is an engine::SceneDataError naming the file, the place in it and the reason: a missing, unreadable
// or not regular file (a folder or FIFO in its place is refused, never waited on), a file over the
// byte limit, text that is not JSON (at its byte), nesting past base::kMaxJsonDepth, a number past
// the range of a double, and a value that is not an object where one is required.
class JsonFile {
 public:
  // Scene and settings files are written by hand or by the editor and stay far below this (the largest
  // shipped scene is a few KiB); the limit only keeps a wrong file from filling memory.
  static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

  enum class Shape { Any, Object };

  // `name` is how messages name the file (its path, or its place under the assets folder).
  static nlohmann::json read(const std::filesystem::path& file, const std::string& name,
                             Shape shape = Shape::Any, std::size_t maxBytes = kMaxBytes);
  // The same, but a missing file is no error: nullopt (settings whose absence means the defaults).
  static std::optional<nlohmann::json> readIfPresent(const std::filesystem::path& file,
                                                     const std::string& name, Shape shape = Shape::Any,
                                                     std::size_t maxBytes = kMaxBytes);
  // The two halves of `read`, for a caller that keeps what it parsed: the file's text, refused as
  // `read` refuses a file; and that text parsed, refused as `read` refuses what it reads.
  static std::string readText(const std::filesystem::path& file, const std::string& name,
                              std::size_t maxBytes = kMaxBytes);
  static nlohmann::json parse(const std::string& text, const std::string& name, Shape shape = Shape::Any);
};

}  // namespace engine
