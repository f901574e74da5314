#include "game/route/HolderSnow.h"

#include "engine/Engine.h"

namespace game {

HolderSnow* HolderSnow::_instance = nullptr;

HolderSnow::~HolderSnow() {
  if (_instance == this) _instance = nullptr;
}

HolderSnow* HolderSnow::Instance(engine::Engine& engine) {
  // Nothing registers the controller when its scene starts: the first caller finds it.
  if (!_instance || !_instance->alive()) _instance = engine.findComponent<HolderSnow>();
  return _instance;
}

void HolderSnow::bind(engine::Binder<HolderSnow>& b) {
  using C = HolderSnow;
  // The snow scene's own.
  b.field("snowbus", &C::snowbus)
      .field("snowbus1", &C::snowbus1)
      .staticField("_instance", &C::_instance)
      .resetStatics([] { _instance = nullptr; });
  bindShared(b);
}

}  // namespace game
