#include "script/WalkCommands.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "host/PhysicsModule.h"
#include "script/BuiltinCommands.h"
#include "script/CommandTable.h"
#include "script/ModuleCommands.h"
#include "script/NumberCheck.h"
#include "script/ScriptContext.h"

namespace script {

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr double kDefaultWalkLimit = 30.0;
// Near enough to an object's place to have walked to it, on the ground (height does not count).
constexpr float kArrived = 0.25f;

float stickValue(ArgReader& args, const char* what) {
  const double v = args.number(what);
  if (!(v >= -1 && v <= 1)) args.fail(fmt::format("{} is -1 to 1, found {}", what, v));
  return static_cast<float>(v);
}

void collectWalkers(SceneObject& root, std::vector<SceneObject*>& out) {
  for (const auto& child : root.children()) {
    if (!child->activeInHierarchy()) continue;
    if (child->walker) out.push_back(child.get());
    collectWalkers(*child, out);
  }
}

// The one on-foot character walking now.
SceneObject& walkerOf(ScriptContext& ctx) {
  std::vector<SceneObject*> found;
  collectWalkers(ctx.engine().scenes().sceneRoot(), found);
  collectWalkers(ctx.engine().scenes().keptRoot(), found);
  if (found.empty()) ctx.fail("no on-foot character is active (an object with walker data)");
  if (found.size() > 1) {
    ctx.fail("more than one on-foot character is active: \"" + found[0]->path() + "\" and \"" +
             found[1]->path() + "\"");
  }
  return *found.front();
}

// The rotation (relative to its parent) that stands the object upright in the world, its heading kept.
Vec3 uprightRotation(const SceneObject& object) {
  const engine::Quat upright = engine::Quat::fromEuler({0, engine::headingOf(object.worldRotation()), 0});
  const SceneObject* parent = object.parent();
  if (!parent) return upright.toEuler();
  const engine::Quat p = parent->worldRotation();
  return (engine::Quat{p.w, -p.x, -p.y, -p.z} * upright).toEuler();
}

// One coordinate of a place, within the reach of the world as scene data's places are.
float coordinate(ArgReader& args, const char* what) {
  const double v = args.number(what);
  if (!(std::fabs(v) <= engine::kWorldReach))
    args.fail(fmt::format("a place is within {} m of the origin on each axis, found {} {}",
                          engine::kWorldReach, what, v));
  return static_cast<float>(v);
}

std::string place(Vec3 v) {
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

}  // namespace

void addWalkCommands(CommandTable& table) {
  table.add({.phrase = "walk", .usage = "walk X Y for SECONDS", .compile = [](ArgReader& args) -> Step {
               const float x = stickValue(args, "X (the stick to the right)");
               const float y = stickValue(args, "Y (the stick forward)");
               args.word("for");
               const long long frames = readFrames(args, "the seconds of real time");
               return [x, y, frames](ScriptContext& ctx) {
                 engine::Joystick& stick = ctx.engine().input().joystick();
                 stick = {x, y};
                 ctx.runFrames(frames);
                 stick = {};
               };
             }});
  table.add(
      {.phrase = "walk to", .usage = "walk to REF [within SECONDS]", .compile = [](ArgReader& args) -> Step {
         const ObjectRef ref = args.ref();
         long long most = std::llround(kDefaultWalkLimit * kFramesPerSecond);
         if (!args.atEnd()) {
           args.word("within");
           most = readFrames(args, "the seconds it may take");
         }
         const double limit = static_cast<double>(most) / kFramesPerSecond;
         return [ref, limit, most](ScriptContext& ctx) {
           SceneObject& walker = walkerOf(ctx);
           engine::Joystick& stick = ctx.engine().input().joystick();
           // Straight at the target, as a player holds the stick toward it, easing off in the last step
           // so as not to overshoot; it goes round nothing.
           for (long long frame = 0;; ++frame) {
             SceneObject& target = ctx.resolve(ref);
             if (!walker.activeInHierarchy()) {
               stick = {};
               ctx.fail("the on-foot character \"" + walker.path() + "\" walking to " + ref.written,
                        "it was deactivated on the way");
             }
             const Vec3 from = walker.worldPosition();
             const Vec3 to = target.worldPosition();
             const Vec3 d{to.x - from.x, 0, to.z - from.z};
             const float distance = std::sqrt(d.x * d.x + d.z * d.z);
             // A place or a pace that is not finite never arrives, and no step can mend it.
             const std::string lost = notFinite({{"its x", from.x},
                                                 {"its y", from.y},
                                                 {"its z", from.z},
                                                 {"its speed", walker.walker->speed},
                                                 {"the target's x", to.x},
                                                 {"the target's y", to.y},
                                                 {"the target's z", to.z},
                                                 {"its distance to the target", distance}});
             if (!lost.empty()) {
               stick = {};
               ctx.fail(fmt::format("the on-foot character \"{}\" walking to {} (\"{}\"): {}", walker.path(),
                                    ref.written, target.path(), lost));
             }
             if (distance <= kArrived) break;
             if (frame >= most) {
               stick = {};
               ctx.fail(fmt::format("the on-foot character \"{}\" within {} m of {} (\"{}\", at {}) in {} s",
                                    walker.path(), kArrived, ref.written, target.path(), place(to), limit),
                        fmt::format("it at {}, {:.2f} m away", place(from), distance));
             }
             const float stepLength = walker.walker->speed / static_cast<float>(kFramesPerSecond);
             const float strength = std::min(1.0f, distance / stepLength);
             Vec3 world = d * (strength / distance);
             // Into the stick's frame: the view's turn about the vertical, undone.
             if (const SceneObject* view = walker.walker->view) {
               world = engine::Quat::fromEuler({0, -view->rotation().y, 0}).rotate(world);
             }
             stick = {world.x, world.z};
             ctx.runFrames(1);
           }
           stick = {};
         };
       }});
  table.add(
      {.phrase = "place",
       .usage = "place REF X Y Z [turned RX RY RZ]",
       .compile = [](ArgReader& args) -> Step {
         const ObjectRef ref = args.ref();
         const float x = coordinate(args, "X");
         const float y = coordinate(args, "Y");
         const float z = coordinate(args, "Z");
         std::optional<Vec3> turned;
         if (!args.atEnd()) {
           args.choice({"turned"});
           Vec3 degrees;
           for (auto [axis, what] : {std::pair{&degrees.x, "RX"}, {&degrees.y, "RY"}, {&degrees.z, "RZ"}}) {
             const double v = args.number(what);
             if (!(std::fabs(v) <= 360))
               args.fail(fmt::format("a turn is within 360 degrees either way, found {} {}", what, v));
             *axis = static_cast<float>(v);
           }
           turned = degrees;
         }
         return [ref, x, y, z, turned](ScriptContext& ctx) {
           SceneObject& object = ctx.resolve(ref);
           object.setPosition({x, y, z});
           // A vehicle is set down on its wheels, heading where it headed, as game code puts a bus
           // at a stop: position, then rotation; unless the line turns it some other way (a bus
           // laid on its side).
           if (turned)
             object.setRotation(*turned);
           else if (object.vehicle)
             object.setRotation(uprightRotation(object));
         };
       }});
}

}  // namespace script
