#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class LoadContext;
class SceneObject;

// A scene object's sound source (engine/SoundSource.h) from its scene data at `where`.
void readSound(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);

}  // namespace engine
