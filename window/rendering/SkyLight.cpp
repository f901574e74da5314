#include "window/rendering/SkyLight.h"

namespace window {

SkyLight skyLightOf(engine::TimeOfDay time) {
  SkyLight s;
  switch (time) {
    case engine::TimeOfDay::Morning:
      // Fresh and bright: the sun well up in the east, a pale clear sky and a light haze.
      s.sunDirection = glm::normalize(glm::vec3(-0.55f, 0.62f, 0.4f));
      s.sunColour = glm::vec3(1.0f, 0.94f, 0.82f) * 0.75f;
      s.ambientBelow = {0.37f, 0.35f, 0.33f};
      s.ambientAbove = {0.46f, 0.58f, 0.76f};
      s.skyTop = {0.36f, 0.60f, 0.92f};
      s.horizon = {0.88f, 0.90f, 0.93f};
      s.sunGlow = {1.0f, 0.88f, 0.70f};
      break;
    case engine::TimeOfDay::Evening:
      // Dusk, still readable on a small screen: a warm sun low in the west throwing long shadows, a
      // deep blue sky glowing orange at the horizon, and enough of the sky's light left that the
      // shaded sides keep their colours.
      s.sunDirection = glm::normalize(glm::vec3(0.75f, 0.17f, 0.55f));
      s.sunColour = glm::vec3(1.0f, 0.62f, 0.36f) * 0.8f;
      s.ambientBelow = {0.34f, 0.29f, 0.30f};
      s.ambientAbove = {0.42f, 0.42f, 0.58f};
      s.skyTop = {0.20f, 0.26f, 0.52f};
      s.horizon = {0.93f, 0.62f, 0.45f};
      s.sunGlow = {1.0f, 0.62f, 0.30f};
      s.lampsLit = true;
      break;
    case engine::TimeOfDay::Noon:
      // High over the right shoulder of a camera looking along +z.
      s.sunDirection = glm::normalize(glm::vec3(0.45f, 0.85f, -0.3f));
      s.sunColour = glm::vec3(1.0f, 0.95f, 0.85f) * 0.7f;
      s.ambientBelow = {0.36f, 0.33f, 0.30f};
      s.skyTop = {0.30f, 0.55f, 0.90f};
      s.ambientAbove = s.skyTop * 0.6f + 0.22f;
      s.horizon = {0.80f, 0.88f, 0.95f};
      s.sunGlow = {1.0f, 0.9f, 0.7f};
      break;
  }
  return s;
}

}  // namespace window
