/*
 * Finds the route that applies to an object, then measures the object's place against that route's
 * centreline.
 */
#include "script/LevelRoute.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Route.h"
#include "engine/RouteLookup.h"
#include "engine/SceneObject.h"
#include "script/ScriptContext.h"

namespace script {

const engine::Route* levelRouteOf(ScriptContext& ctx, const engine::SceneObject& object) {
  if (const engine::Route* route = engine::routeAround(object)) return route;
  const engine::SceneObject* active = engine::activeRouteObject(ctx.engine().scenes());
  // The returned pointer refers to the route held by the active object, so it must not be kept
  // beyond that object's life.
  return active ? &*active->route : nullptr;
}

std::optional<RoadPlace> roadPlaceOf(ScriptContext& ctx, const engine::SceneObject& object) {
  const engine::Route* route = levelRouteOf(ctx, object);
  if (!route || route->road.empty()) return std::nullopt;
  RoadPlace place;
  // This call also fills in the offset, and it must come first because the width is looked up at
  // the distance it returns.
  place.along = route->distanceOf(object.worldPosition(), &place.offset);
  place.width = route->at(place.along).width;
  return place;
}

std::string RoadPlace::describe() const {
  // The sign becomes a word: -1.2 reads "1.20 m left", and exactly 0 counts as right.
  return fmt::format("{:.2f} m {} of the centreline at {:.1f} m along it, the road {:.1f} m wide there",
                     std::abs(offset), offset >= 0 ? "right" : "left", along, width);
}

}  // namespace script
