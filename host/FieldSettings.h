#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class ClassRegistry;
class Engine;
struct ClassInfo;
struct FieldInfo;
}  // namespace engine

namespace runner {

// Editor values that the game leaves to settings: `{"ClassName": {"fieldName": value, ...}, ...}`.
// Each value replaces the scene data's for every component of that class wherever it is loaded.
class FieldSettings {
 public:
  // Reads the file and hands every value to the engine. Throws engine::SceneDataError naming the file,
  // the place in it and the reason: a missing or unreadable file, an unknown class or field, or a value
  // that field cannot take.
  static void load(const std::filesystem::path& file, const engine::ClassRegistry& registry,
                   engine::Engine& engine);

  // Whether `value` can be set on the field, checked the way a scene load would read it (object
  // references are only checked for their form: which objects exist depends on the scene).
  // Throws engine::SceneDataError(file, where, reason).
  static void check(const engine::ClassRegistry& registry, const engine::ClassInfo& info,
                    const engine::FieldInfo& field, const nlohmann::json& value, const std::string& file,
                    const std::string& where);
};

}  // namespace runner
