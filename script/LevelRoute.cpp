#include "script/LevelRoute.h"

#include "engine/Engine.h"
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

}  // namespace script
