#pragma once

#include "engine/ClassRegistry.h"
#include "game/route/RouteController.h"

namespace game {

// The level controller of the snow route scene: the city one with the snow keys, scene and intros.
class HolderSnow : public RouteController {
 public:
  HolderSnow() : RouteController(RouteMode::snow()) {}
  ~HolderSnow() override;

  // The scene's HolderSnow, found again among the loaded scenes when the cached one is gone.
  static HolderSnow* Instance(engine::Engine& engine);
  static HolderSnow* _instance;

  static void bind(engine::Binder<HolderSnow>& b);
};

}  // namespace game
