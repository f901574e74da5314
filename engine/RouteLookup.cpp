/*
 * Finds the object that holds a route in two ways: climbing from a given object through its
 * parents, or searching down from the scene's root through active objects only.
 */
#include "engine/RouteLookup.h"

#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

constexpr int kRouteDepth = 3;

const SceneObject* activeRouteBelow(const SceneObject& object, int depth) {
  for (const auto& child : object.children()) {
    if (!child->activeInHierarchy()) continue;
    if (child->route) return child.get();
    // The root's children are searched at depth 1, so with a limit of 3 the last objects looked at
    // are its great-grandchildren.
    if (depth < kRouteDepth) {
      if (const SceneObject* found = activeRouteBelow(*child, depth + 1)) return found;
    }
  }
  return nullptr;
}

}  // namespace

const SceneObject* routeObjectAround(const SceneObject& object) {
  for (const SceneObject* at = &object; at; at = at->parent()) {
    if (at->route) return at;
    for (const auto& child : at->children()) {
      if (child->route) return child.get();
    }
  }
  return nullptr;
}

const Route* routeAround(const SceneObject& object) {
  const SceneObject* holder = routeObjectAround(object);
  return holder ? &*holder->route : nullptr;
}

const SceneObject* activeRouteObject(SceneManager& scenes) {
  return activeRouteBelow(scenes.sceneRoot(), 1);
}

}  // namespace engine
