#pragma once

#include <vector>

namespace window {

// The air of a level: a country bed of leaves stirring, the calls of birds laid over it now and then
// (played as one-shots at moments of the window's own choosing, so they never come round in a
// loop), and the wind of the snow levels, whose gusts the window rides on its level.
class AmbientSounds {
 public:
  static std::vector<float> leaves(int rate);
  static std::vector<float> wind(int rate);
  // Three calls: a trill of rising chirps, a whistled phrase, a pair of falling tweets.
  static std::vector<float> chirp(int rate);
  static std::vector<float> song(int rate);
  static std::vector<float> tweet(int rate);
};

}  // namespace window
