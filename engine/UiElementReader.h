#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class ClassRegistry;
class LoadContext;
class SceneObject;

// A scene object's UI element (engine/UiElement.h) from its scene data at `where`. A button's calls
// (onClick, onPress, onRelease: one call or a list of them) are checked against `registry` once the
// whole scene exists: the object, its component and the operation's argument.
void readUi(const nlohmann::json& data, SceneObject& object, const ClassRegistry& registry, LoadContext& ctx,
            const std::string& where);

}  // namespace engine
