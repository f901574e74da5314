#pragma once

#include "engine/FieldCodec.h"
#include "engine/Math.h"

namespace engine {

// A point of a level with its orientation (a start point, a stop's bus place), kept as data rather
// than as a scene object, since nothing else hangs on it.
struct Pose {
  Vec3 position;
  Vec3 rotation;  // Euler angles in degrees, as SceneObject's
  friend bool operator==(const Pose&, const Pose&) = default;

  static void bind(RecordBinder<Pose>& binder) {
    binder.field("position", &Pose::position).field("rotation", &Pose::rotation);
  }
};

}  // namespace engine
