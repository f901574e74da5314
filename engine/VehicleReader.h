#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/Vehicle.h"

namespace engine {

class LoadContext;
class SceneDataReader;
class SceneObject;

// A bus's car controller and how it drives (engine/Vehicle.h) from its scene data at `where`. After
// the body: the wheels are laid out on the body's box, which bounds them.
void readVehicle(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);

// How a bus drives, from the keys of `in` that it gives (the others stay as in `defaults`): a scene's
// vehicle block, or the bus settings' drive block, held to the same rules. With the length of the
// body, the wheels must lie within it.
DriveSettings readDrive(const SceneDataReader& in, const DriveSettings& defaults,
                        std::optional<float> bodyLength);

// What the loader would say of the first number of `d` outside the ranges a drive block is read to,
// or nothing when all are inside: for a drive worked out rather than read.
std::optional<std::string> driveOutsideRanges(const DriveSettings& d);

}  // namespace engine
