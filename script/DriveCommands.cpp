/*
 * Lets a play script press the driving controls for a while, steer the one active bus to a marker,
 * set the control mode and check a speed. Both driving commands write the engine's driving input
 * and then run frames, testing the scene between frames when they wait for something to happen.
 * Once they have set that input they clear it before reporting a failure, because ctx.fail does
 * not return and the controls would stay pressed. Times are read in seconds and counted in frames.
 */
#include "script/DriveCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Route.h"
#include "engine/SceneObject.h"
#include "host/PhysicsModule.h"
#include "script/Autopilot.h"
#include "script/BuiltinCommands.h"
#include "script/CommandTable.h"
#include "script/LevelRoute.h"
#include "script/NumberCheck.h"
#include "script/ScriptContext.h"

namespace script {

namespace {

using engine::SceneObject;
using engine::Vec3;

// In seconds: the least time a drive gets when its line has no within.
constexpr double kDefaultDriveLimit = 180.0;
// In m/s: the highest speed a line may give after at.
constexpr double kMaxCruise = 40.0;
// In m/s: used when neither the line nor the run's options give a speed.
constexpr double kDefaultCruise = 8.0;

// Where an object is in the world and which way it faces (+z of its own).
struct Placement {
  Vec3 position;
  Vec3 forward;
};

// An object with no rotation gets the forward direction (0, 0, 1).
Placement placementOf(const SceneObject& object) {
  return {object.worldPosition(), object.worldRotation().rotate(Vec3{0, 0, 1})};
}

// Walks the tree depth first and appends to out. An inactive or destroyed object ends the walk for
// its whole branch, so a bus below it is not counted. The children of a bus are still searched.
void collectBuses(SceneObject& object, std::vector<SceneObject*>& out) {
  if (!object.activeInHierarchy() || object.destroyed()) return;
  if (object.vehicle && object.body) out.push_back(&object);
  for (const auto& child : object.children()) collectBuses(*child, out);
}

// The one active bus (an object with a car controller and a body) of the loaded scenes.
SceneObject& theBus(ScriptContext& ctx) {
  std::vector<SceneObject*> buses;
  for (SceneObject* root : {&ctx.engine().scenes().sceneRoot(), &ctx.engine().scenes().keptRoot()}) {
    for (const auto& child : root->children()) collectBuses(*child, buses);
  }
  // Several buses are refused just like none, since nothing in the line says which one to steer.
  // Two of them are reported as "2 of them".
  if (buses.size() != 1) {
    ctx.fail("one active bus (an object with a car controller and a body)",
             buses.empty() ? std::string("none") : fmt::format("{} of them", buses.size()));
  }
  return *buses.front();
}

// What `hold` presses: the driving controls and keys, given as words.
struct Held {
  engine::DrivingControls controls;
  std::vector<std::string> keys;
};

// A quoted word does not count, so "for" in quotes does not end the list of controls. atEnd() is
// asked first, so that peek() has a token to give.
bool isWord(ArgReader& args, const char* word) {
  return !args.atEnd() && args.peek()->text == word && !args.peek()->quoted;
}

// Reads controls up to for, until or the end of the line, and leaves that word to the caller.
// Controls add up, so gas left presses both; a second wheel replaces the first, and each key is
// appended.
Held readHeld(ArgReader& args) {
  Held held;
  bool any = false;
  while (!args.atEnd() && !isWord(args, "for") && !isWord(args, "until")) {
    const std::string what = args.choice({"gas", "brake", "left", "right", "wheel", "key"});
    any = true;
    if (what == "gas") held.controls.gas = true;
    if (what == "brake") held.controls.brake = true;
    if (what == "left") held.controls.left = true;
    if (what == "right") held.controls.right = true;
    if (what == "wheel") {
      const double wheel = args.number("the wheel, -1 full left to 1 full right");
      if (wheel < -1 || wheel > 1) args.fail(fmt::format("the wheel turns from -1 to 1, found {}", wheel));
      held.controls.wheel = static_cast<float>(wheel);
    }
    if (what == "key") held.keys.push_back(args.word("the key"));
  }
  // Without this, a line such as hold for 2 would be accepted and press nothing.
  if (!any) args.fail("nothing to hold: name gas, brake, left, right, wheel NUMBER or key NAME");
  return held;
}

void addHold(CommandTable& table) {
  table.add({.phrase = "hold",
             .usage = "hold gas|brake|left|right|wheel NUMBER|key NAME ... for SECONDS | until off-road REF "
                      "within SECONDS",
             .compile = [](ArgReader& args) -> Step {
               const Held held = readHeld(args);
               // Until the object has left its level's road, or for a time.
               std::optional<ObjectRef> leaving;
               if (args.choice({"for", "until"}) == "until") {
                 args.choice({"off-road"});
                 leaving = args.ref();
                 args.choice({"within"});
               }
               // One count serves both forms: the time to hold after for, the time allowed after
               // within.
               const long long frames = readFrames(args, "the seconds held");
               args.end();
               return [held, frames, leaving](ScriptContext& ctx) {
                 engine::Input& input = ctx.engine().input();
                 // Takes back what the step pressed. It has to come before ctx.fail on the failing
                 // paths below, since fail leaves the step at once.
                 const auto let = [&] {
                   input.driving() = {};
                   for (const std::string& key : held.keys) input.releaseKey(key);
                 };
                 // Replaces the whole set of controls, so one that the line does not name is let
                 // go.
                 input.driving() = held.controls;
                 for (const std::string& key : held.keys) input.pressKey(key);
                 if (!leaving) {
                   ctx.runFrames(frames);
                   let();
                   return;
                 }
                 SceneObject& object = ctx.resolve(*leaving);
                 std::optional<RoadPlace> place = roadPlaceOf(ctx, object);
                 if (!place) {
                   let();
                   ctx.fail(leaving->written + " on a level with a route", "none");
                 }
                 // The place is looked up again after each frame, so leaving the road on the last
                 // allowed frame still counts. An object already off the road passes without a
                 // frame being run.
                 for (long long frame = 0; frame < frames && !place->offRoad(); ++frame) {
                   ctx.runFrames(1);
                   place = roadPlaceOf(ctx, object);
                   // Running a frame can leave the object without a route. There is then no road
                   // to leave, and the step fails below.
                   if (!place) break;
                 }
                 let();
                 if (!place || !place->offRoad()) {
                   ctx.fail(fmt::format("{} off the road within {} s", leaving->written,
                                        static_cast<double>(frames) / kFramesPerSecond),
                            place ? place->describe() : std::string("no route any more"));
                 }
               };
             }});
}

// Reads bus.vehicle without a null check, so it may be given only an object with a car controller,
// as theBus() returns.
Autopilot::Bus busState(const SceneObject& bus) {
  const Placement at = placementOf(bus);
  return {at.position, at.forward, bus.vehicle->speed, bus.vehicle->steerAngle};
}

void addDriveTo(CommandTable& table) {
  table.add({.phrase = "drive to",
             .usage = "drive to REF [at SPEED] [within SECONDS]",
             .compile = [](ArgReader& args) -> Step {
               const ObjectRef marker = args.ref();
               std::optional<double> cruise;
               std::optional<long long> within;
               // at and within may come in either order; if one is given twice, the later value
               // holds.
               while (!args.atEnd()) {
                 if (args.choice({"at", "within"}) == "at") {
                   cruise = args.number("the cruising speed in m/s");
                   // Written as a negated range so that a NaN, for which both comparisons are
                   // false, is refused too.
                   if (!(*cruise > 0 && *cruise <= kMaxCruise))
                     args.fail(fmt::format("the cruising speed is above 0 and at most {} m/s, found {}",
                                           kMaxCruise, *cruise));
                 } else {
                   within = readFrames(args, "the seconds allowed");
                 }
               }
               return [marker, cruise, within](ScriptContext& ctx) {
                 SceneObject& goal = ctx.resolve(marker);
                 if (!goal.trigger)
                   ctx.fail(marker.written + " (\"" + goal.path() + "\") has no trigger volume");
                 // An inactive marker counts as reached further down, so without this check a
                 // marker that was never active would end the drive as a success at once.
                 if (!goal.activeInHierarchy()) ctx.fail(marker.written + " active", "inactive");
                 SceneObject& bus = theBus(ctx);
                 engine::Engine& engine = ctx.engine();
                 const double speed = cruise.value_or(ctx.options().cruise.value_or(kDefaultCruise));
                 const engine::Route* route = levelRouteOf(ctx, goal);
                 // The goal's position is taken once, so the autopilot steers for where the marker
                 // stood at the start.
                 const Autopilot autopilot(placementOf(goal).position, static_cast<float>(speed), route,
                                           bus.vehicle->drive);
                 // Unless the line says, the default, or on a long road at a slow cruise twice the
                 // time the road to the goal takes.
                 double seconds = kDefaultDriveLimit;
                 if (route) {
                   // The stretch of road between bus and goal, whichever of them is further along
                   // the route.
                   const float way = std::abs(route->distanceOf(placementOf(goal).position) -
                                              route->distanceOf(placementOf(bus).position));
                   // Twice the travel time plus 30 s, but no less than the default. At 8 m/s, 1000
                   // m gives 2 * 125 + 30 = 280 s, while 500 m gives 155 s and the limit stays at
                   // 180 s.
                   seconds = std::max(seconds, 2 * static_cast<double>(way) / speed + 30);
                 }
                 const long long limit = within.value_or(std::llround(seconds * kFramesPerSecond));
                 // The marker is reached when the bus's body is inside its volume, or the marker's
                 // handler has consumed it on the bus's entry; a bus whose place or speed is not finite
                 // is nowhere, whatever the trigger reports say, and stops the drive at once.
                 const auto reached = [&] {
                   const Placement at = placementOf(bus);
                   const std::string lost = notFinite({{"the bus's x", at.position.x},
                                                       {"the bus's y", at.position.y},
                                                       {"the bus's z", at.position.z},
                                                       {"the bus's heading x", at.forward.x},
                                                       {"the bus's heading y", at.forward.y},
                                                       {"the bus's heading z", at.forward.z},
                                                       {"the bus's speed", bus.vehicle->speed}});
                   if (!lost.empty()) {
                     engine.input().driving() = {};
                     ctx.fail(fmt::format("driving to {}: {}", marker.written, lost));
                   }
                   return !goal.activeInHierarchy() || engine.overlapping(goal, bus);
                 };
                 long long frame = 0;
                 // The test comes before each frame, so a bus already inside the marker is done
                 // without moving. The controls are worked out anew each frame from the bus's
                 // state and the current control mode.
                 for (; frame < limit && !reached(); ++frame) {
                   engine.input().driving() =
                       autopilot.controls(busState(bus), engine.run().mobileControlMode);
                   ctx.runFrames(1);
                 }
                 engine.input().driving() = {};
                 // When the time limit ends the loop, the state after the last frame has not been
                 // tested yet. This second call does so, and an arrival on that frame still
                 // counts.
                 if (!reached()) {
                   const Placement at = placementOf(bus);
                   ctx.fail(fmt::format("the bus inside {} within {} s", marker.written,
                                        static_cast<double>(limit) / kFramesPerSecond),
                            fmt::format("the bus at ({:.1f}, {:.1f}, {:.1f}) going {:.1f} m/s, the marker at "
                                        "({:.1f}, {:.1f}, {:.1f})",
                                        at.position.x, at.position.y, at.position.z, bus.vehicle->speed,
                                        placementOf(goal).position.x, placementOf(goal).position.y,
                                        placementOf(goal).position.z));
                 }
               };
             }});
}

}  // namespace

void addDriveCommands(CommandTable& table) {
  addHold(table);
  addDriveTo(table);
  table.add({.phrase = "control-mode", .usage = "control-mode 0|2", .compile = [](ArgReader& args) -> Step {
               // choice() lets through just the two listed words, so std::stoi gets a number it
               // can read.
               const int mode = std::stoi(args.choice({"0", "2"}));
               return [mode](ScriptContext& ctx) { ctx.engine().run().mobileControlMode = mode; };
             }});
  table.add(
      {.phrase = "expect speed", .usage = "expect speed REF MIN MAX", .compile = [](ArgReader& args) -> Step {
         const ObjectRef ref = args.ref();
         const double low = args.number("the lowest speed in m/s");
         const double high = args.number("the highest speed in m/s");
         // No speed could lie in such a range, so the line is refused when it is read. Equal
         // bounds are allowed.
         if (low > high) args.fail(fmt::format("the lowest speed {} is above the highest {}", low, high));
         return [ref, low, high](ScriptContext& ctx) {
           SceneObject& object = ctx.resolve(ref);
           if (!object.vehicle) ctx.fail(ref.written + " (\"" + object.path() + "\") has no car controller");
           const double found = object.vehicle->speed;
           if (!isWithin(found, low, high)) {
             ctx.fail(fmt::format("{} speed from {} to {} m/s", ref.written, low, high),
                      foundText(fmt::format("{:.3f}", found), {{"its speed", found}}));
           }
         };
       }});
}

}  // namespace script
