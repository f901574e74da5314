#pragma once

#include <memory>

#include "host/HostModule.h"

namespace physics {
class PhysicsWorld;
}

namespace host {

// The physics world of the loaded scenes (physics/PhysicsWorld): built before the first scene, so it
// hears every object that enters, and moved on by the engine's frames through its listeners.
class PhysicsModule final : public HostModule {
 public:
  PhysicsModule();
  ~PhysicsModule() override;

  void configure(GameHost& host) override;

  // Null until configure has run.
  physics::PhysicsWorld* world() const { return world_.get(); }

 private:
  std::unique_ptr<physics::PhysicsWorld> world_;
};

}  // namespace host
