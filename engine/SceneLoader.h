#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/UiElement.h"

namespace engine {

class Engine;
class LoadContext;
class SceneObject;

// Builds a scene's object tree from its data file. Everything is checked before anything runs:
// unknown keys, classes, fields and operations, wrong value types and dangling references all
// throw SceneDataError naming the file, the place and the reason. No lifecycle moment is called here.
class SceneLoader {
 public:
  explicit SceneLoader(Engine& engine);
  // `live` is false when the file is only checked: shared assets (materials) are then left alone.
  void build(const std::filesystem::path& file, SceneObject& root, bool live);

 private:
  void buildObject(const nlohmann::json& data, SceneObject& parent, LoadContext& ctx,
                   const std::string& where);
  void readUi(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);
  void readCamera(const nlohmann::json& data, SceneObject& object, LoadContext& ctx,
                  const std::string& where);
  // A button's list of calls under `key` (one call or an array of them), checked once the scene exists.
  void readCalls(const nlohmann::json& data, const char* key, const UiElement& ui,
                 std::vector<BoundCall>& out, LoadContext& ctx, const std::string& where);
  void readComponent(const nlohmann::json& data, SceneObject& object, LoadContext& ctx,
                     const std::string& where);

  Engine& engine_;
};

}  // namespace engine
