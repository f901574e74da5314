/*
 * Builds each route mode's settings once, on first call, and hands out the same constant object
 * after that.
 */
#include "game/route/RouteMode.h"

#include "game/shell/ProgressKeys.h"

namespace game {

const RouteMode& RouteMode::city() {
  static const RouteMode mode{keys::OffRoadMode,
                              keys::UnlockOffRoadMode,
                              2,
                              {{{0, 20.0}, {1, 10.0}, {2, 10.0}, {3, 10.0}, {4, 10.0}}},
                              {0, 1, 2, 3, 4}};
  return mode;
}

// Only the third and fourth intros name a cut-scene, 1 and 2, the two listed last.
const RouteMode& RouteMode::snow() {
  static const RouteMode mode{
      keys::SnowMode, keys::UnlockSnowMode, 3, {{{-1, 0}, {-1, 0}, {1, 10.0}, {2, 10.0}, {-1, 0}}}, {1, 2}};
  return mode;
}

}  // namespace game
