/*
 * Judges from a bus's pose and the water level what holds it, and counts how long that lasts;
 * troubleOf keeps no state, so the caller passes its answer to stranded once a frame.
 */
#include "game/route/BusRecovery.h"

#include <cmath>

#include "engine/Route.h"
#include "engine/SceneObject.h"

namespace game {

BusRecovery::Trouble BusRecovery::troubleOf(const engine::SceneObject& bus, const engine::Route* route,
                                            bool inFord) {
  const engine::Quat turn = bus.worldRotation();
  const engine::Vec3 up = turn.rotate({0, 1, 0});
  constexpr float kPi = 3.14159265f;
  // up.y is the cosine of the lean: the limit is about 0.42, so 60 degrees (0.5) passes and 70
  // (0.34) is tipped.
  if (up.y < std::cos(kTippedDegrees * kPi / 180)) return Trouble::Tipped;
  if (!route || inFord) return Trouble::None;
  const engine::Vec3 at = bus.worldPosition();
  const auto water = route->waterAt(at.x, at.z);
  if (!water) return Trouble::None;
  // The lowest corner of the body's box, however the bus leans.
  const engine::Vec3 half = bus.body ? bus.body->size * 0.5f : engine::Vec3{};
  const engine::Vec3 right = turn.rotate({1, 0, 0});
  const engine::Vec3 forward = turn.rotate({0, 0, 1});
  // The box is taken as centred on the object's origin; without a body the origin itself is the
  // bottom.
  const float bottom =
      at.y - (std::abs(right.y) * half.x + std::abs(up.y) * half.y + std::abs(forward.y) * half.z);
  return *water > bottom ? Trouble::InWater : Trouble::None;
}

const char* BusRecovery::describe(Trouble trouble) {
  switch (trouble) {
    case Trouble::Tipped:
      return "lay on its side or roof";
    case Trouble::InWater:
      return "stood in a river";
    case Trouble::None:
      break;
  }
  return "was on its wheels";
}

// Going from one trouble straight to another keeps the count.
bool BusRecovery::stranded(Trouble trouble, double seconds) {
  if (trouble == Trouble::None) {
    troubled_ = 0;
    return false;
  }
  troubled_ += seconds;
  // Summed frame times can end a hair under 3, and the small allowance keeps that from costing
  // another frame.
  if (troubled_ + 1e-9 < kStrandedSeconds) return false;
  troubled_ = 0;
  return true;
}

}  // namespace game
