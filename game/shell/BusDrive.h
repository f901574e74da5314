#pragma once

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace game {

// The chosen bus drives as the engine's bus table says, wherever it is driven (the route levels, the
// test-drive yard): the scenes' car controllers hold the first bus's drive until the choice is applied.
class BusDrive {
 public:
  // Gives the car controller on `object` the drive of bus `index`. Without a car controller, or for a
  // bus the table does not hold (no table in the assets), the scene's drive stays and the result is false.
  static bool apply(engine::Engine& engine, engine::SceneObject* object, long long index);
};

}  // namespace game
