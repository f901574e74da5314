#pragma once

#include <vector>

namespace window {

// What the bus's tyres make of the ground, as loops to play under the engine by speed: gravel's
// crunch (stones popping under the tread), a dirt track's softer patter, snow's squeak, mud's squelch
// (sucking bubbles in a wet slosh), the wash of a ford; and the one-off splash of driving into water.
class GroundSounds {
 public:
  static std::vector<float> gravel(int rate);
  static std::vector<float> dirt(int rate);
  static std::vector<float> snow(int rate);
  static std::vector<float> mud(int rate);
  static std::vector<float> water(int rate);
  static std::vector<float> splash(int rate);
};

}  // namespace window
