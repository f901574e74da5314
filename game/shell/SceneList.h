#pragma once

#include <vector>

#include "engine/SceneManager.h"

namespace game {

// The build order of the scenes. Every load by index relies on it; the route scenes are also
// loaded by name, so their names are fixed too.
enum SceneIndex : int {
  kBootScene = 0,
  kMenuScene = 1,
  kHolderBusScene = 2,
  kHolderBusSnowScene = 3,
};

std::vector<engine::SceneInfo> sceneList();

}  // namespace game
