#include "engine/VehicleReader.h"

#include <sstream>

#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// How the car controller drives, from the same block as the controller.
DriveSettings readDrive(const SceneDataReader& in, const SceneObject& object) {
  DriveSettings d;
  d.topSpeed = in.positive("topSpeed", d.topSpeed);
  d.reverseSpeed = in.positive("reverseSpeed", d.reverseSpeed);
  d.acceleration = in.positive("acceleration", d.acceleration);
  d.brakingDistance = in.positive("brakingDistance", d.brakingDistance);
  d.steerRate = in.positive("steerRate", d.steerRate);
  d.wheels = in.read<int>("wheels", d.wheels);
  if (d.wheels != 4 && d.wheels != 6)
    in.failAt("wheels", "a bus has 4 or 6 wheels, found " + std::to_string(d.wheels));
  d.wheelBase = in.positive("wheelBase", d.wheelBase);
  d.wheelRadius = in.positive("wheelRadius", d.wheelRadius);
  d.groundClearance = in.notNegative("groundClearance", d.groundClearance);
  d.turningCircle = in.positive("turningCircle", d.turningCircle);
  if (d.turningCircle < 2 * d.wheelBase) {
    std::ostringstream reason;
    reason << "a turning circle of " << d.turningCircle
           << " m needs more than 45 degrees of lock with a wheel base of " << d.wheelBase
           << " m; it is at least twice the wheel base";
    in.failAt("turningCircle", reason.str());
  }
  if (object.body && object.body->shape != Shape::Plane && object.body->shape != Shape::Road) {
    const float length = object.body->size.z;
    const float tandem = d.wheels == 6 ? DriveSettings::kTandemSpacing : 0.0f;
    if (d.wheelBase + tandem + 2 * d.wheelRadius > length) {
      std::ostringstream reason;
      reason << "the wheels (wheel base " << d.wheelBase << " m, radius " << d.wheelRadius
             << " m) reach past the body, which is " << length << " m long";
      in.failAt("wheelBase", reason.str());
    }
  }
  return d;
}

}  // namespace

void readVehicle(const nlohmann::json& data, SceneObject& object, LoadContext& ctx,
                 const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"cameraViews", "cameraView", "maxEngineSoundVolume", "topSpeed", "reverseSpeed",
                "acceleration", "brakingDistance", "turningCircle", "steerRate", "wheels", "wheelBase",
                "wheelRadius", "groundClearance"});
  VehicleController v;
  v.cameraViews = in.read<int>("cameraViews", v.cameraViews);
  if (v.cameraViews < 1) in.failAt("cameraViews", "a follow camera has at least one view");
  v.cameraView = in.read<int>("cameraView", v.cameraView);
  if (v.cameraView < 0 || v.cameraView >= v.cameraViews)
    in.failAt("cameraView", "the view is one of 0 to cameraViews - 1");
  v.maxEngineSoundVolume = in.read<float>("maxEngineSoundVolume", v.maxEngineSoundVolume);
  v.drive = readDrive(in, object);
  object.vehicle = v;
}

}  // namespace engine
