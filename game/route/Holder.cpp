#include "game/route/Holder.h"

#include "engine/Engine.h"

namespace game {

Holder* Holder::_instance = nullptr;

Holder::~Holder() {
  if (_instance == this) _instance = nullptr;
}

Holder* Holder::Instance(engine::Engine& engine) {
  // Nothing registers the controller when its scene starts: the first caller finds it.
  if (!_instance || !_instance->alive()) _instance = engine.findComponent<Holder>();
  return _instance;
}

void Holder::bind(engine::Binder<Holder>& b) {
  using C = Holder;
  b.staticField("_instance", &C::_instance).resetStatics([] { _instance = nullptr; });
  bindShared(b);
}

}  // namespace game
