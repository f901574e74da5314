#pragma once

#include <optional>
#include <vector>

#include "engine/Math.h"
#include "window/ui/UiLayout.h"

namespace engine {
struct Route;
class SceneManager;
}  // namespace engine

namespace window {

struct MapPoint {
  float x = 0, y = 0;
};

// What a minimap element shows this frame, in screen pixels: a disc with the road on it as lines (cut
// at the disc's rim), the object it centres on in the middle heading up, and the place it points to.
struct MinimapPlan {
  MapPoint middle;
  float radius = 0;
  // The object it centres on is there (the arrow in the middle shows it).
  bool hasCentre = true;
  // The main road between the centre object and the target: the way to drive.
  std::vector<std::vector<MapPoint>> way;
  // The rest of the main road, and the side roads.
  std::vector<std::vector<MapPoint>> road;
  std::vector<std::vector<MapPoint>> sideRoads;
  float roadPx = 0;  // how thick the main road's line is drawn
  bool hasTarget = false;
  MapPoint target;
  // The target lies beyond the map: it is shown on the rim, in its direction.
  bool targetOnRim = false;
};

// Lays out a minimap: the land round a place, turned so that the way the place faces is up.
class Minimap {
 public:
  // The map of `route` (none: no roads) round `centre` facing `forward` (its level part counts), the
  // disc filling the middle of `rect` and `metres` across, pointing to `target` when given.
  static MinimapPlan plan(const engine::Route* route, engine::Vec3 centre, engine::Vec3 forward,
                          const std::optional<engine::Vec3>& target, float metres, const ScreenRect& rect);
  // The plan of a placed minimap element in the scenes as they are now: its centre and target objects
  // by their paths, the road of the level in play. An empty disc when the object it centres on is not
  // there.
  static MinimapPlan of(engine::SceneManager& scenes, const PlacedUi& placed);
};

}  // namespace window
