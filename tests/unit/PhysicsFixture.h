#pragma once

// A probe world on one scene with the physics world listening from before the scene loads: what the
// physics tests share. Loading again starts over with a new world.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhysicsWorld.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {

class PhysicsFixture : public ::testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  void load(const std::vector<std::string>& objects) { loadScene(sceneOf(objects)); }
  void loadScene(const std::string& scene) {
    if (physics) physics->detach();
    physics.reset();
    world = std::make_unique<ProbeWorld>(std::vector<SceneFile>{{"Level", scene}});
    physics = std::make_unique<physics::PhysicsWorld>(world->engine());
    physics->attach();
    world->boot();
  }
  void TearDown() override {
    if (physics) physics->detach();
  }
  SceneObject& object(const std::string& path) { return world->object(path); }
  // The trigger reports `who` heard, in order.
  Lines take(const std::string& who) {
    Lines out = world->journal().of(who);
    std::erase_if(out, [](const std::string& s) { return s.rfind("trigger-", 0) != 0; });
    return out;
  }

  std::unique_ptr<ProbeWorld> world;
  std::unique_ptr<physics::PhysicsWorld> physics;
};

}  // namespace engine::testing
