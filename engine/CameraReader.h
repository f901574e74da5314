#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class LoadContext;
class SceneObject;

// A scene object's camera (engine/Camera.h) from its scene data at `where`: a fixed one, a follow
// camera with its target (found once the whole scene exists) and views, or a path of keys in time.
void readCamera(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);

}  // namespace engine
