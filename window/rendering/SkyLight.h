#pragma once

#include <glm/glm.hpp>

#include "engine/Route.h"

namespace window {

// The light of one hour of the day: where the sun stands and what colour it shines, the sky's light
// from above and the bounce from below, the sky's gradient and the haze that the distance fades
// into, and whether lamps and headlights are lit. Noon is the look the menu, the garage and the yard
// have always had.
struct SkyLight {
  glm::vec3 sunDirection{0, 1, 0};  // toward the sun, unit length
  glm::vec3 sunColour{0};           // what a face turned full to the sun gets, on top of the ambient
  glm::vec3 ambientBelow{0};        // the light of a face turned down (the bounce off the ground)
  glm::vec3 ambientAbove{0};        // of a face turned up (the sky's own light)
  glm::vec3 skyTop{0};              // the sky straight up
  glm::vec3 horizon{0};             // the sky at the horizon, and the haze
  glm::vec3 sunGlow{0};             // the sun's disc and the brightening of the sky round it
  bool lampsLit = false;
};

SkyLight skyLightOf(engine::TimeOfDay time);

}  // namespace window
