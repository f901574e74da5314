#pragma once

#include <optional>
#include <string>

namespace engine {
class SceneObject;
struct Route;
}  // namespace engine

namespace script {

class ScriptContext;

// The road an object is on, for the commands that drive or check against it: the route of the level
// the object is in, or, for one outside any level (the bus, the driver), the route of the level being
// played. Null where there is none (scenes without routes).
const engine::Route* levelRouteOf(ScriptContext& ctx, const engine::SceneObject& object);

// Where an object (its origin, on x and z) stands against that road: at the nearest point of the
// centreline, how far along it, how far right (positive) or left of it, and the road's width there.
struct RoadPlace {
  float along = 0;
  float offset = 0;
  float width = 0;
  bool offRoad() const { return offset > width / 2 || -offset > width / 2; }
  // "1.20 m right of the centreline at 240.5 m along it, the road 7.0 m wide there"
  std::string describe() const;
};
// Nothing where the object's level has no route.
std::optional<RoadPlace> roadPlaceOf(ScriptContext& ctx, const engine::SceneObject& object);

}  // namespace script
