#pragma once

#include <string_view>

namespace engine {
class Engine;
}

namespace game {

// Requests that lead away from the boot scene. Up to three of them race (the splash timer, the end
// of the ad start-up chain, the second ad manager); the first one replaces the boot scene, and a
// later one loads nothing: a player in the menu is never thrown into another scene by a late boot step.
class SceneFlow {
 public:
  // True while the boot scene is active and no load is on its way to replace it.
  static bool inBootScene(engine::Engine& engine);

  // Immediate load by build index or by name, or a background load (activation not held) of the
  // scene after the active one. Each acts only in the boot scene; otherwise it writes an ordinary
  // log line naming `requester` and returns false.
  static bool leaveBootScene(engine::Engine& engine, int buildIndex, std::string_view requester);
  static bool leaveBootScene(engine::Engine& engine, std::string_view sceneName, std::string_view requester);
  static bool leaveBootSceneToNext(engine::Engine& engine, std::string_view requester);
};

}  // namespace game
