/*
 * Turns a vehicle block of scene data into the VehicleController of a scene object, holding its
 * numbers to the two range tables below. readVehicle checks the keys and the body's size, reads
 * the camera and sound settings itself and hands the same reader to readDrive for the rest.
 * readDrive also applies the rules that tie one setting to another, while driveOutsideRanges holds
 * a finished DriveSettings to the same table without any scene data.
 */
#include "engine/VehicleReader.h"

#include <sstream>
#include <utility>

#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// How a bus drives, and why no bus needs more: the scenes' vehicle blocks and config/buses.json's
// drive block are both held to these, and so is every other bus's drive once it has risen from the
// first's (engine/BusTable).
constexpr NumberRange kDriveRanges[] = {
    {"topSpeed", 1, 100, "m/s", "a bus tops out near 30 m/s; no road vehicle drives at 100"},
    {"reverseSpeed", 0.5, 30, "m/s", "a bus backs up at walking pace"},
    {"acceleration", 0.1, 20, "m/s^2", "a bus gains 1 to 2 m/s^2; 20 is twice gravity, past any tyre's grip"},
    {"brakingDistance", 1, 1000, "m", "from its top speed; a bus stops from 16 m/s in 30 m"},
    {"turningCircle", 2, 500, "m", "a bus turns in 20 to 25 m; at 500 m it cannot leave a road"},
    {"steerRate", 0.1, 20, "full locks per second", "a driver turns from lock to lock in about a second"},
    {"wheelBase", 1, 30, "m", "a bus's is 5 to 7 m, an articulated one's 18 m"},
    {"wheelRadius", 0.1, 2, "m", "a bus's wheel is 0.5 m; a mining lorry's 2 m"},
    {"groundClearance", 0, 2, "m", "a bus clears the road by a third of a metre"},
};
// The car controller's other numbers.
constexpr NumberRange kVehicleRanges[] = {
    {"cameraViews", 1, 16, "", "a follow camera goes through a few views in turn"},
    {"cameraView", 0, 15, "", "one of the views"},
    {"maxEngineSoundVolume", 0, 1, "", "a share of the clip's loudness; 0 keeps the engine silent"},
    {"body size", 0.5, 50, "m", "a bus is 2.5 m wide, 3 m high and 12 m long; a road train 50 m"},
};

}  // namespace

// The result starts as a copy of the defaults, and the rules between settings run on the merged
// values. A block that gives only a wheel base of 12 is thus refused against the default turning
// circle: 22 is less than 24.
DriveSettings readDrive(const SceneDataReader& in, const DriveSettings& defaults,
                        std::optional<float> bodyLength) {
  DriveSettings d = defaults;
  d.topSpeed = in.number(rangeOf(kDriveRanges, "topSpeed"), d.topSpeed);
  d.reverseSpeed = in.number(rangeOf(kDriveRanges, "reverseSpeed"), d.reverseSpeed);
  d.acceleration = in.number(rangeOf(kDriveRanges, "acceleration"), d.acceleration);
  d.brakingDistance = in.number(rangeOf(kDriveRanges, "brakingDistance"), d.brakingDistance);
  d.steerRate = in.number(rangeOf(kDriveRanges, "steerRate"), d.steerRate);
  d.wheels = in.read<int>("wheels", d.wheels);
  // A range would let 5 through, so the two counts are compared one by one.
  if (d.wheels != 4 && d.wheels != 6)
    in.failAt("wheels", "a bus has 4 or 6 wheels, found " + std::to_string(d.wheels));
  d.wheelBase = in.number(rangeOf(kDriveRanges, "wheelBase"), d.wheelBase);
  d.wheelRadius = in.number(rangeOf(kDriveRanges, "wheelRadius"), d.wheelRadius);
  d.groundClearance = in.number(rangeOf(kDriveRanges, "groundClearance"), d.groundClearance);
  d.turningCircle = in.number(rangeOf(kDriveRanges, "turningCircle"), d.turningCircle);
  // At 45 degrees of lock the middle of the rear axle runs on a radius equal to the wheel base, so
  // the smallest circle is twice that: 13 m for a wheel base of 6.5 m. Exactly twice is still
  // accepted.
  if (d.turningCircle < 2 * d.wheelBase) {
    std::ostringstream reason;
    reason << "a turning circle of " << d.turningCircle
           << " m needs more than 45 degrees of lock with a wheel base of " << d.wheelBase
           << " m; it is at least twice the wheel base";
    in.failAt("turningCircle", reason.str());
  }
  if (bodyLength) {
    const float tandem = d.wheels == 6 ? DriveSettings::kTandemSpacing : 0.0f;
    // The wheel base is centred on the body, so the rear end reaches furthest: half the wheel
    // base, half the tandem spacing and one radius from the middle. This is that sum doubled. With
    // six wheels the defaults need 6.5 + 1.4 + 1.1, about 9 m of body; with four, about 7.6 m.
    if (d.wheelBase + tandem + 2 * d.wheelRadius > *bodyLength) {
      std::ostringstream reason;
      reason << "the wheels (wheel base " << d.wheelBase << " m, radius " << d.wheelRadius
             << " m) reach past the body, which is " << *bodyLength << " m long";
      in.failAt("wheelBase", reason.str());
    }
  }
  return d;
}

// Covers the ranges alone: the wheel count and the rules between settings are checked only in
// readDrive.
std::optional<std::string> driveOutsideRanges(const DriveSettings& d) {
  const std::pair<const NumberRange&, float> values[] = {
      {rangeOf(kDriveRanges, "topSpeed"), d.topSpeed},
      {rangeOf(kDriveRanges, "reverseSpeed"), d.reverseSpeed},
      {rangeOf(kDriveRanges, "acceleration"), d.acceleration},
      {rangeOf(kDriveRanges, "brakingDistance"), d.brakingDistance},
      {rangeOf(kDriveRanges, "turningCircle"), d.turningCircle},
      {rangeOf(kDriveRanges, "steerRate"), d.steerRate},
      {rangeOf(kDriveRanges, "wheelBase"), d.wheelBase},
      {rangeOf(kDriveRanges, "wheelRadius"), d.wheelRadius},
      {rangeOf(kDriveRanges, "groundClearance"), d.groundClearance},
  };
  // Stops at the first number out of range, in the order listed above.
  for (const auto& [range, value] : values) {
    if (!range.holds(value)) return range.refusal(value);
  }
  return std::nullopt;
}

void readVehicle(const nlohmann::json& data, SceneObject& object, LoadContext& ctx,
                 const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  // The drive keys belong here too, as readDrive does not check for unknown ones; a new drive
  // setting needs its key in this list.
  in.allowOnly({"cameraViews", "cameraView", "maxEngineSoundVolume", "topSpeed", "reverseSpeed",
                "acceleration", "brakingDistance", "turningCircle", "steerRate", "wheels", "wheelBase",
                "wheelRadius", "groundClearance"});
  // A flat body never moves: the physics makes it static.
  const bool boxed = object.body && object.body->shape != Shape::Plane && object.body->shape != Shape::Road;
  if (boxed) {
    for (const float part : {object.body->size.x, object.body->size.y, object.body->size.z})
      in.holdTo(rangeOf(kVehicleRanges, "body size"), part);
  }
  VehicleController v;
  v.cameraViews = in.integer(rangeOf(kVehicleRanges, "cameraViews"), v.cameraViews);
  v.cameraView = in.integer(rangeOf(kVehicleRanges, "cameraView"), v.cameraView);
  // Checked against the count after both are read: a block giving only cameraView 4 is refused, as
  // the default count of 4 ends at view 3.
  if (v.cameraView >= v.cameraViews) in.failAt("cameraView", "the view is one of 0 to cameraViews - 1");
  v.maxEngineSoundVolume = in.number(rangeOf(kVehicleRanges, "maxEngineSoundVolume"), v.maxEngineSoundVolume);
  // A body's length runs along z. Without a box there is no length, and the wheels' fit is not
  // checked.
  v.drive = readDrive(in, v.drive, boxed ? std::optional<float>(object.body->size.z) : std::nullopt);
  object.vehicle = v;
}

}  // namespace engine
