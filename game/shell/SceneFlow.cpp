/*
 * Lets a scene be requested only while the boot scene is active and no change is pending. Each way
 * of leaving passes the same check first, so a late requester gets false and a log line instead of
 * a second load.
 */
#include "game/shell/SceneFlow.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/shell/SceneList.h"

namespace game {

namespace {
bool refuseLateRequest(engine::Engine& engine, std::string_view requester) {
  if (SceneFlow::inBootScene(engine)) return false;
  engine.log().info(std::string(requester) + ": the boot scene has already been left; no scene is loaded");
  return true;
}
}  // namespace

bool SceneFlow::inBootScene(engine::Engine& engine) {
  return engine.scenes().activeSceneIndex() == kBootScene && !engine.scenes().changePending();
}

bool SceneFlow::leaveBootScene(engine::Engine& engine, int buildIndex, std::string_view requester) {
  if (refuseLateRequest(engine, requester)) return false;
  return engine.scenes().load(buildIndex);
}

bool SceneFlow::leaveBootScene(engine::Engine& engine, std::string_view sceneName,
                               std::string_view requester) {
  if (refuseLateRequest(engine, requester)) return false;
  return engine.scenes().load(sceneName);
}

bool SceneFlow::leaveBootSceneToNext(engine::Engine& engine, std::string_view requester) {
  if (refuseLateRequest(engine, requester)) return false;
  // The check above has shown the active scene to be the boot scene, so this is the one after it;
  // true means the load was started, not finished.
  return engine.scenes().loadAsync(engine.scenes().activeSceneIndex() + 1) != nullptr;
}

}  // namespace game
