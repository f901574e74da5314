#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/NameTable.h"
#include "engine/Math.h"
#include "engine/Shape.h"
#include "engine/Vehicle.h"

namespace engine {

enum class BodyConstraints { None, FreezeAll };

inline constexpr base::NameTable<BodyConstraints, 2> kBodyConstraintsNames{{{
    {BodyConstraints::None, "none"},
    {BodyConstraints::FreezeAll, "freeze-all"},
}}};

class SceneObject;

// A body held to another one (a neighbouring bridge segment, a bank) at a point: `anchor` is in the
// coordinates of the body that has the joint; the other side keeps the same point of the world as
// it was at load. With an axis (in the same coordinates) the two only turn about it, a hinge;
// without one they turn freely about the point.
struct Joint {
  std::string path;           // the other object, as the scene file names it
  SceneObject* to = nullptr;  // resolved at load; an object that has a body
  Vec3 anchor;
  std::optional<Vec3> axis;
};

// Physics data of a scene object; the physics back end reads and drives it. The loader holds every
// number to the range its table gives (engine/PhysicsReader): a size of 1 cm to 200 km in every
// direction (a plane's and a road's height may be 0: they are flat), a mass of 0 (a static collider;
// a plane or a road is static whatever its mass) or 0.1 kg to 100 t, a drag of 0 to 1000.
struct RigidBody {
  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};
  float mass = 1.0f;
  BodyConstraints constraints = BodyConstraints::None;
  bool freezeRotation = false;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  Vec3 velocity;
  std::vector<Joint> joints;
};

// The on-foot character: the physics walks its body's capsule (radius half the larger of the size's x
// and z, height its y) from the driver's joystick and the keys' "Horizontal" and "Vertical" axes,
// turns it to face where it walks, lets it fall and stops it at what it meets. Nothing pushes it, and
// it pushes nothing. The loader refuses a walker without a body, one whose body is not a person's
// size, and numbers outside their ranges (engine/PhysicsReader).
struct Walker {
  float speed = 2.0f;        // metres per second at full stick
  float turnSpeed = 540.0f;  // degrees per second it turns toward where it walks
  float stepHeight = 0.3f;   // what it steps up onto without climbing
  // The on-foot view that the stick's x (right) and y (forward) are relative to, by its turn about
  // the vertical; it keeps its offset to the walker as the walker moves, and the stick walks it only
  // while the view is active. Empty: the world's x and z, always.
  std::string viewPath;
  SceneObject* view = nullptr;  // resolved at load
};

// Soft ground (mud, water) that holds a vehicle back while the vehicle's body touches the volume
// that carries it. Of several such volumes the strongest of each value holds.
struct Surface {
  // Extra rolling resistance as a fraction of the vehicle's weight, 0 to 1: 0.1 takes about
  // 1 m/s of speed every second, with the engine pulling or not.
  float rollingResistance = 0.0f;
  // m/s the engine drives no faster than on it; 0 leaves the vehicle's own top speed.
  float topSpeed = 0.0f;
  // What a wheel inside the volume rolls on (mud, water); None leaves what is under it.
  GroundType ground = GroundType::None;
};

// A volume that reports enter, stay and exit of other colliders, with their tags. Its own tag is
// its object's.
struct TriggerVolume {
  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};
  std::optional<Surface> surface;
};

// What a trigger report tells the receiving component about the other collider.
struct TriggerContact {
  SceneObject* other = nullptr;  // may be null when only the tag is known (scripted reports)
  std::string tag;
};

enum class TriggerPhase { Enter, Stay, Exit };

inline constexpr base::NameTable<TriggerPhase, 3> kTriggerPhaseNames{{{
    {TriggerPhase::Enter, "enter"},
    {TriggerPhase::Stay, "stay"},
    {TriggerPhase::Exit, "exit"},
}}};

}  // namespace engine
