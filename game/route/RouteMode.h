#pragma once

#include <array>
#include <vector>

namespace game {

// How a level begins in one route mode.
struct RouteIntro {
  // The intro cut-scene (an index of `cutscene`) shown for `seconds` before "dely1"; -1 for a level
  // that begins in the instruction phase with the vehicle camera and the two snow buses on.
  int cutscene = -1;
  double seconds = 0;
};

// What tells the two route modes apart; everything else of a level is the same code.
struct RouteMode {
  const char* levelKey;   // the selected level
  const char* unlockKey;  // the highest unlocked level
  int sceneIndex;         // the route scene that restart and next level load
  std::array<RouteIntro, 5> intros;
  std::vector<int> introCutscenes;  // the entries of `cutscene` that "dely1" turns off

  static const RouteMode& city();
  static const RouteMode& snow();
};

}  // namespace game
