#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class LoadContext;
class SceneObject;

// A bus's car controller and how it drives (engine/Vehicle.h) from its scene data at `where`. After
// the body: the wheels are laid out on the body's box, which bounds them.
void readVehicle(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);

}  // namespace engine
