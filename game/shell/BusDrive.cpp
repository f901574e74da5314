/*
 * Copies a bus's drive from the engine's table onto a vehicle, changing nothing when either of
 * them is missing.
 */
#include "game/shell/BusDrive.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace game {

bool BusDrive::apply(engine::Engine& engine, engine::SceneObject* object, long long index) {
  const engine::BusInfo* bus = engine.buses().find(index);
  if (!object || !object->vehicle || !bus) return false;
  object->vehicle->drive = bus->drive;
  return true;
}

}  // namespace game
