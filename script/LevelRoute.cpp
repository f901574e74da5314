#include "script/LevelRoute.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Route.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "script/ScriptContext.h"

namespace script {

namespace {

// Where levels keep their route objects: within this many levels of the scene's root.
constexpr int kRouteDepth = 3;

const engine::Route* aroundOf(const engine::SceneObject& object) {
  for (const engine::SceneObject* at = &object; at; at = at->parent()) {
    if (at->route) return &*at->route;
    for (const auto& child : at->children()) {
      if (child->route) return &*child->route;
    }
  }
  return nullptr;
}

const engine::Route* activeBelow(const engine::SceneObject& object, int depth) {
  for (const auto& child : object.children()) {
    if (!child->activeInHierarchy()) continue;
    if (child->route) return &*child->route;
    if (depth < kRouteDepth) {
      if (const engine::Route* found = activeBelow(*child, depth + 1)) return found;
    }
  }
  return nullptr;
}

}  // namespace

const engine::Route* levelRouteOf(ScriptContext& ctx, const engine::SceneObject& object) {
  if (const engine::Route* route = aroundOf(object)) return route;
  return activeBelow(ctx.engine().scenes().sceneRoot(), 1);
}

std::optional<RoadPlace> roadPlaceOf(ScriptContext& ctx, const engine::SceneObject& object) {
  const engine::Route* route = levelRouteOf(ctx, object);
  if (!route || route->road.empty()) return std::nullopt;
  RoadPlace place;
  place.along = route->distanceOf(object.worldPosition(), &place.offset);
  place.width = route->at(place.along).width;
  return place;
}

std::string RoadPlace::describe() const {
  return fmt::format("{:.2f} m {} of the centreline at {:.1f} m along it, the road {:.1f} m wide there",
                     std::abs(offset), offset >= 0 ? "right" : "left", along, width);
}

}  // namespace script
