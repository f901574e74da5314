#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class SceneFiles;
class SceneObject;

// One entry of the scene list: the build index is its position in the list.
struct SceneInfo {
  std::string name;
  std::string file;  // below the assets folder's scenes/
};

// A background load: its progress, whether it is done, and the switch that lets it replace the
// current scene. With the switch held it reports 0.9 once the scene is ready and waits there.
class AsyncSceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  int sceneIndex() const { return index_; }

 private:
  friend class SceneManager;
  int index_ = -1;
  std::int64_t requestedFrame_ = 0;
  float progress_ = 0.0f;
  bool done_ = false;
};

// The scene list, the loaded scene and the objects kept across scene changes. Loads take effect
// at the end of the frame that asked for them, so the new scene replaces the old before the next frame.
class SceneManager {
 public:
  SceneManager(Engine& engine, std::vector<SceneInfo> scenes);
  ~SceneManager();

  const std::vector<SceneInfo>& sceneList() const { return scenes_; }
  std::optional<int> indexOf(std::string_view name) const;
  int activeSceneIndex() const { return activeIndex_; }
  const std::string& activeSceneName() const;

  // Immediate loads. An unknown index or name writes an error line and loads nothing.
  bool load(int index);
  bool load(std::string_view name);
  // Background loads; null for an unknown scene (with an error line).
  std::shared_ptr<AsyncSceneLoad> loadAsync(int index);
  std::shared_ptr<AsyncSceneLoad> loadAsync(std::string_view name);
  // True while a load is on its way to replacing the active scene.
  bool changePending() const;

  void releaseUnusedAssets() { ++assetReleases_; }
  int assetReleases() const { return assetReleases_; }

  SceneObject& sceneRoot() { return *sceneRoot_; }
  SceneObject& keptRoot() { return *keptRoot_; }
  // An object path from the scene root; objects kept across scene changes are found too.
  SceneObject* findObject(std::string_view path);

 private:
  // The engine's hooks.
  friend class Engine;
  void checkAllScenes() const;  // throws SceneDataError for the first bad scene file
  void loadFirst(int index);    // builds the first scene at once
  void endOfFrame();            // applies due loads

  void switchTo(int index);

  Engine& engine_;
  std::vector<SceneInfo> scenes_;
  std::unique_ptr<SceneObject> sceneRoot_;
  std::unique_ptr<SceneObject> keptRoot_;
  // The scene files and prefabs read so far, for the next loads (the start's check fills it).
  std::unique_ptr<SceneFiles> files_;
  int activeIndex_ = -1;
  std::optional<int> pendingImmediate_;
  std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads_;
  int assetReleases_ = 0;
};

}  // namespace engine
