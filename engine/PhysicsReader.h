#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class LoadContext;
class SceneObject;

// The physics parts of a scene object from its scene data (engine/Physics.h), each at `where`, its
// own place: the rigid body with the joints that hold it, the trigger volume with the soft ground it
// may carry, and the walker that walks the body. A joint's other side and a walker's view are objects
// found once the whole scene exists.
void readBody(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);
void readTrigger(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);
// After the body: a walker walks it.
void readWalker(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);

}  // namespace engine
