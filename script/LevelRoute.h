#pragma once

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

}  // namespace script
