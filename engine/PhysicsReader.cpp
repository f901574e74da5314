#include "engine/PhysicsReader.h"

#include <cmath>

#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// One joint of the body of `object`, its `index`th.
Joint readJoint(const SceneDataReader& in, SceneObject& object, std::size_t index) {
  in.allowOnly({"to", "anchor", "axis"});
  Joint joint;
  joint.path = in.read<std::string>("to", "");
  if (joint.path.empty()) in.failAt("to", "a joint needs the path of the object it holds to");
  joint.anchor = in.vec3("anchor", {});
  if (in.has("axis")) {
    const Vec3 axis = in.vec3("axis", {});
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!std::isfinite(length) || length == 0) in.failAt("axis", "a hinge's axis needs a direction");
    joint.axis = axis;
  }
  // The other side may come later in the file: found once the whole scene exists.
  LoadContext& ctx = in.ctx();
  ctx.later([&ctx, &object, index, path = joint.path, at = in.at("to")] {
    SceneObject* target = ctx.resolve(path);
    if (!target) ctx.fail(at, "no object \"" + path + "\" in the scene");
    if (target == &object) ctx.fail(at, "a body cannot be held to itself");
    if (!target->body) ctx.fail(at, "object \"" + path + "\" has no body to hold to");
    if (target->walker) ctx.fail(at, "object \"" + path + "\" walks: it has no body to hold to");
    object.body->joints[index].to = target;
  });
  return joint;
}

}  // namespace

void readBody(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"shape", "size", "mass", "constraints", "freezeRotation", "drag", "angularDrag", "joints"});
  RigidBody rb;
  rb.shape = in.word("shape", kShapeNames, Shape::Box);
  rb.size = in.size(rb.shape);
  rb.mass = in.notNegative("mass", rb.mass);
  rb.constraints = in.word("constraints", kBodyConstraintsNames, BodyConstraints::None);
  rb.freezeRotation = in.read<bool>("freezeRotation", false);
  rb.drag = in.notNegative("drag", rb.drag);
  rb.angularDrag = in.notNegative("angularDrag", rb.angularDrag);
  if (const nlohmann::json* joints = in.find("joints")) {
    if (!joints->is_array()) in.failAt("joints", "expected an array of joints");
    for (std::size_t i = 0; i < joints->size(); ++i) {
      const std::string at = in.at("joints") + "/" + std::to_string(i);
      rb.joints.push_back(readJoint(SceneDataReader((*joints)[i], ctx, at), object, i));
    }
  }
  object.body = rb;
}

void readTrigger(const nlohmann::json& data, SceneObject& object, LoadContext& ctx,
                 const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"shape", "size", "surface"});
  TriggerVolume volume;
  volume.shape = in.word("shape", kShapeNames, Shape::Box);
  volume.size = in.size(volume.shape);
  if (const nlohmann::json* surface = in.find("surface")) {
    const std::string at = in.at("surface");
    const SceneDataReader ground(*surface, ctx, at);
    ground.allowOnly({"rollingResistance", "topSpeed"});
    Surface s;
    s.rollingResistance = ground.notNegative("rollingResistance", 0.0f);
    s.topSpeed = ground.notNegative("topSpeed", 0.0f);
    volume.surface = s;
  }
  object.trigger = volume;
}

void readWalker(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"speed", "turnSpeed", "stepHeight", "view"});
  if (!object.body) in.fail("a walker walks its object's body: the object needs a body");
  if (!object.body->joints.empty()) in.fail("a walker is held by no joint");
  if (object.parent() && object.parent()->parent())
    in.fail("a walker is a top-level object: it walks in the world's coordinates");
  Walker walker;
  walker.speed = in.positive("speed", walker.speed);
  walker.turnSpeed = in.positive("turnSpeed", walker.turnSpeed);
  walker.stepHeight = in.notNegative("stepHeight", walker.stepHeight);
  walker.viewPath = in.read<std::string>("view", "");
  object.walker = walker;
  if (walker.viewPath.empty()) return;
  ctx.later([&ctx, &object, path = walker.viewPath, at = in.at("view")] {
    SceneObject* view = ctx.resolve(path);
    if (!view) ctx.fail(at, "no object \"" + path + "\" in the scene");
    if (view == &object) ctx.fail(at, "a walker is not its own view");
    object.walker->view = view;
  });
}

}  // namespace engine
