#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class ClassRegistry;
class Engine;
struct ClassInfo;
struct FieldInfo;
}  // namespace engine

namespace host {

// Editor values that the game leaves to settings: `{"ClassName": {"fieldName": value, ...}, ...}`.
// Each value replaces the scene data's for every component of that class wherever it is loaded.
class FieldSettings {
 public:
  // The longest list a setting may hold, at any depth. The game's own lists are a handful of entries (a
  // few banners, five interstitial units); a long one can only be a mistake, and each entry costs the
  // game work (a banner list of 100,001 entries took 9.5 s of the first second of play).
  static constexpr std::size_t kMaxListLength = 256;

  // Reads the file (through engine::JsonFile: at most engine::JsonFile::kMaxBytes, nesting at most
  // base::kMaxJsonDepth) and hands every value to the engine. Throws engine::SceneDataError naming the
  // file, the place in it and the reason: a missing or unreadable file, text that is not JSON, an
  // unknown class or field, a list longer than kMaxListLength, or a value that field cannot take.
  static void load(const std::filesystem::path& file, const engine::ClassRegistry& registry,
                   engine::Engine& engine);

  // Whether `value` can be set on the field, checked the way a scene load would read it (object
  // references are only checked for their form: which objects exist depends on the scene), and holds
  // no list longer than kMaxListLength.
  // Throws engine::SceneDataError(file, where, reason).
  static void check(const engine::ClassRegistry& registry, const engine::ClassInfo& info,
                    const engine::FieldInfo& field, const nlohmann::json& value, const std::string& file,
                    const std::string& where);

 private:
  static void refuseLongLists(const nlohmann::json& value, const std::string& file, const std::string& where);
};

}  // namespace host
