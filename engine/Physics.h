#pragma once

#include <string>

#include "base/NameTable.h"
#include "engine/Math.h"
#include "engine/Shape.h"

namespace engine {

enum class BodyConstraints { None, FreezeAll };

inline constexpr base::NameTable<BodyConstraints, 2> kBodyConstraintsNames{{{
    {BodyConstraints::None, "none"},
    {BodyConstraints::FreezeAll, "freeze-all"},
}}};

// Physics data of a scene object; the physics back end reads and drives it.
struct RigidBody {
  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};
  float mass = 1.0f;
  BodyConstraints constraints = BodyConstraints::None;
  bool freezeRotation = false;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  Vec3 velocity;
};

// A volume that reports enter, stay and exit of other colliders, with their tags. Its own tag is
// its object's.
struct TriggerVolume {
  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};
};

class SceneObject;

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
