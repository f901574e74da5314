#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class LoadContext;
class SceneObject;

// What the window draws of a scene object (engine/Shape.h's Visual) from its scene data at `where`.
// A material must be one the scene's file declares.
void readVisual(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);

}  // namespace engine
