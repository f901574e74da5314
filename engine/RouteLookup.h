#pragma once

namespace engine {

class SceneManager;
class SceneObject;
struct Route;

// The route of the level `object` belongs to: the route of the object itself or of a sibling of it or
// of any object above it, the nearest first (a level holds its route on one object directly under it,
// beside its scenery and markers). Null outside any level.
const Route* routeAround(const SceneObject& object);
// The object holding that route, or null.
const SceneObject* routeObjectAround(const SceneObject& object);

// The object holding the route of the level being played: the active one among the scene's route
// objects (those within three levels of the scene's root, where levels keep them). Null when no level
// with a route is active.
const SceneObject* activeRouteObject(SceneManager& scenes);

}  // namespace engine
