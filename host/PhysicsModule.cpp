/*
 * Builds the physics world on the host's engine and attaches it, here where its type is complete
 * for deletion.
 */
#include "host/PhysicsModule.h"

#include "host/GameHost.h"
#include "physics/PhysicsWorld.h"

namespace host {

PhysicsModule::PhysicsModule() = default;
PhysicsModule::~PhysicsModule() = default;

void PhysicsModule::configure(GameHost& host) {
  world_ = std::make_unique<physics::PhysicsWorld>(host.engine());
  world_->attach();
}

}  // namespace host
