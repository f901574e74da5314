#pragma once

#include "base/NameTable.h"
#include "engine/Math.h"

namespace engine {

// The one description of a body, a volume or a visible part: the physics and the window read the
// same shape and size, so what is drawn is what collides.
enum class Shape { Box, Cylinder, Sphere, Capsule, Plane, Ramp, Road };

inline constexpr base::NameTable<Shape, 7> kShapeNames{{{
    {Shape::Box, "box"},
    {Shape::Cylinder, "cylinder"},
    {Shape::Sphere, "sphere"},
    {Shape::Capsule, "capsule"},
    {Shape::Plane, "plane"},
    {Shape::Ramp, "ramp"},
    {Shape::Road, "road"},
}}};

// What the window draws of a world object: a shape of a size (metres, centred on the object) in a
// colour. A ramp rises along +z; a road is a flat strip, size.x wide and size.z long.
struct Visual {
  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};
  Color color;
};

}  // namespace engine
