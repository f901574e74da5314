#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/InstanceOverrides.h"

namespace engine {

class Engine;
class LoadContext;
class SceneFiles;
class SceneObject;

// Builds a scene's object tree from its data file. Everything is checked before anything runs:
// unknown keys, classes, fields and operations, wrong value types and dangling references all
// throw SceneDataError naming the file, the place and the reason. No lifecycle moment is called here.
// An entry of a scene's objects or of any children list may be an instance of a prefab file under the
// scenes folder (docs/scene-prefabs.md): it builds exactly the tree written out in its place would.
class SceneLoader {
 public:
  // Bounds on what instances may multiply a file into: far above any scene the game ships (a route
  // scene holds a few thousand instances of a handful of objects each), low enough that a file of
  // instances of instances cannot fill memory or the stack.
  static constexpr std::size_t kMaxObjects = 1u << 18;
  static constexpr std::size_t kMaxInstanceDepth = 16;

  // With `files`, the scene's parsed document is kept there for the next load of the same text, and a
  // live load instances the prefabs kept there.
  explicit SceneLoader(Engine& engine, SceneFiles* files = nullptr);
  // `live` is false when the file is only checked: shared assets (materials) are then left alone.
  void build(const std::filesystem::path& file, SceneObject& root, bool live);

 private:
  struct Build;
  struct InstanceRoot;
  // Where the instances around an object stand in their "set" blocks, outermost first.
  using Layers = std::vector<InstanceOverrides::Node*>;

  // An object or an instance; `instance` is the instance whose prefab root `data` is, if any.
  void buildEntry(const nlohmann::json& data, SceneObject& parent, Build& build, const Layers& layers,
                  const InstanceRoot* instance, const std::string& where);
  void buildInstance(const nlohmann::json& data, SceneObject& parent, Build& build, const Layers& layers,
                     const InstanceRoot* outer, const std::string& where);
  void buildObject(const nlohmann::json& data, SceneObject& parent, Build& build, const Layers& layers,
                   const InstanceRoot* instance, const std::string& where);
  void readComponent(const nlohmann::json& data, SceneObject& object, LoadContext& ctx,
                     const std::string& where, const Layers& layers);
  // Builds the land and road mesh of each route read.
  static void buildRoutes(const std::vector<SceneObject*>& routes);
  // Sets each object given "onGround" on the ground of its level's route.
  static void placeOnGround(Build& build);

  Engine& engine_;
  SceneFiles* files_;
};

}  // namespace engine
