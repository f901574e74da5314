#pragma once

#include <string>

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

// A wheel turns with the car controller of the nearest object above it that has one: every wheel
// rolls by its wheelSpin, a front wheel also steers by its steerAngle.
enum class WheelRole { None, Front, Back };

inline constexpr base::NameTable<WheelRole, 3> kWheelRoleNames{{{
    {WheelRole::None, "none"},
    {WheelRole::Front, "front"},
    {WheelRole::Back, "back"},
}}};

// What the window draws of a world object: a shape of a size (metres, centred on the object) in a
// colour. A ramp rises along +z; a road is a flat strip, size.x wide and size.z long. A round shape
// stands on its y axis (a wheel is a cylinder turned 90 degrees about z).
struct Visual {
  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};
  Color color;
  // A texture the window makes by that name (see window/rendering/TextureBuilder); the colour tints it.
  std::string texture;
  // A shared material of the scene (Graphics::material): its main texture, when it has one, is drawn
  // instead of `texture`, so game code that changes the material changes what is seen.
  std::string material;
  WheelRole wheel = WheelRole::None;
  // A cylinder narrows upward by this share of its radius: 1 is a cone (a fir, a traffic cone).
  float taper = 0;
  // The lowest graphics quality level that draws it: scenery thins out on low levels.
  int detail = 0;
  // How much it shines by itself, 0 to 1: 0 is lit by the sun as anything else, 1 a lamp at full
  // brightness (a lit headlight, a brake light while braking), its colour unshaded and barely hazed.
  // Game code may change it from frame to frame.
  float glow = 0;
};

}  // namespace engine
