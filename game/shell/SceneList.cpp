#include "game/shell/SceneList.h"

namespace game {

std::vector<engine::SceneInfo> sceneList() {
  return {
      {"Boot", "Boot.json"},
      {"Menu", "Menu.json"},
      {"HolderBus", "HolderBus.json"},
      {"HolderBusSnow", "HolderBusSnow.json"},
      // Loaded by name only, from the garage camera; its index carries no meaning.
      {"GamePlay", "GamePlay.json"},
  };
}

}  // namespace game
