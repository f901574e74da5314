#pragma once

#include "engine/ClassRegistry.h"
#include "game/route/RouteController.h"

namespace game {

// The level controller of the city/off-road route scene.
class Holder : public RouteController {
 public:
  Holder() : RouteController(RouteMode::city()) {}
  ~Holder() override;

  // The scene's Holder, found again among the loaded scenes when the cached one is gone.
  static Holder* Instance(engine::Engine& engine);
  static Holder* _instance;

  static void bind(engine::Binder<Holder>& b);
};

}  // namespace game
