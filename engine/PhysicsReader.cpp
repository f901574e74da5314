/*
 * Reads the body, trigger and walker blocks of a scene object, refusing unknown keys and holding
 * numbers to the tables below. Each reader fills a local value and assigns it to the object once
 * the block has been read. Links to other objects are kept as paths and resolved by callbacks
 * given to ctx.later, so the object and the context must outlive those callbacks. A walker is
 * checked against its object's body, so readBody has to run before readWalker. The code after a
 * failed check relies on fail and failAt not returning.
 */
#include "engine/PhysicsReader.h"

#include <cmath>

#include "engine/Math.h"
#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// The numbers of a body, its joints, a volume and a walker, and why a level needs no others.
constexpr NumberRange kBodyRanges[] = {
    {"size", 0.01, 2e5, "m",
     "a centimetre to the whole 200 km of a level across; thinner, a body is all collision margin"},
    {"mass", 0.1, 1e5, "kg", "0 is a static collider; a cone of a kilo to a loaded lorry of 40 t, with room",
     true},
    {"drag", 0, 1000, "per second", "a drag of 50 stops a body within a few frames; 1000 in one"},
    {"angularDrag", 0, 1000, "per second", "a drag of 50 stops a body within a few frames; 1000 in one"},
};
constexpr NumberRange kJointRanges[] = {
    {"anchor", -kWorldReach, kWorldReach, "m",
     "a point of the level, which lies within 100 km of its origin"},
    {"axis", -1e5, 1e5, "", "a direction: only which way it points counts"},
};
// Volumes have their own size row, with the same bounds as a body's but a reason that suits them.
constexpr NumberRange kVolumeRanges[] = {
    {"size", 0.01, 2e5, "m", "a centimetre to the whole 200 km of a level across"},
    {"rollingResistance", 0, 1, "of the weight",
     "deep mud holds a bus back by a tenth of its weight; all of it stops one from 10 m/s in a second"},
    {"topSpeed", 0, 100, "m/s", "0 leaves the vehicle's own; no vehicle drives faster than 100 m/s"},
};
// "body size" is no key of the walker block: readWalker holds the size of the body already read to
// it.
constexpr NumberRange kWalkerRanges[] = {
    {"speed", 0.1, 20, "m/s", "a stroll to a sprint, with room; the driver walks at 2.5"},
    {"turnSpeed", 1, 3600, "degrees per second", "ten turns a second is past any person's"},
    {"stepHeight", 0, 2, "m", "a kerb is 0.15 m; 2 m is a wall no one steps onto"},
    {"body size", 0.1, 5, "m", "a person's capsule, a child's to a costumed giant's"},
};

// One joint of the body of `object`, its `index`th.
Joint readJoint(const SceneDataReader& in, SceneObject& object, std::size_t index) {
  in.allowOnly({"to", "anchor", "axis"});
  Joint joint;
  joint.path = in.read<std::string>("to", "");
  if (joint.path.empty()) in.failAt("to", "a joint needs the path of the object it holds to");
  joint.anchor = in.vec3(rangeOf(kJointRanges, "anchor"), {});
  if (in.has("axis")) {
    const Vec3 axis = in.vec3(rangeOf(kJointRanges, "axis"), {});
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A zero vector points nowhere. The axis is stored as written, not normalised: (0, 2, 0) keeps
    // its length of 2.
    if (!std::isfinite(length) || length == 0) in.failAt("axis", "a hinge's axis needs a direction");
    joint.axis = axis;
  }
  // The other side may come later in the file: found once the whole scene exists.
  LoadContext& ctx = in.ctx();
  // The path and the place are captured by value because the reader and the local joint are gone
  // when this runs. The joint is captured as an index, since it is still to be copied into the
  // body's list and a pointer to it would dangle.
  ctx.later([&ctx, &object, index, path = joint.path, at = in.at("to")] {
    SceneObject* target = ctx.resolve(path);
    if (!target) ctx.fail(at, "no object \"" + path + "\" in the scene");
    if (target == &object) ctx.fail(at, "a body cannot be held to itself");
    // Only at this late stage can a missing body be told from one not read yet.
    if (!target->body) ctx.fail(at, "object \"" + path + "\" has no body to hold to");
    // A walker has a body as well, so the check above does not catch it.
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
  // The shape is read first because the rule for the size depends on it.
  rb.size = in.size(rb.shape, rangeOf(kBodyRanges, "size"));
  // The row takes 0 besides its range, so 0 and 0.1 pass while 0.05 is refused.
  rb.mass = in.number(rangeOf(kBodyRanges, "mass"), rb.mass);
  rb.constraints = in.word("constraints", kBodyConstraintsNames, BodyConstraints::None);
  rb.freezeRotation = in.read<bool>("freezeRotation", false);
  rb.drag = in.number(rangeOf(kBodyRanges, "drag"), rb.drag);
  rb.angularDrag = in.number(rangeOf(kBodyRanges, "angularDrag"), rb.angularDrag);
  if (const nlohmann::json* joints = in.find("joints")) {
    if (!joints->is_array()) in.failAt("joints", "expected an array of joints");
    // The index names the place in messages and is also the slot the late callback fills, so
    // joints must be appended in file order with none skipped.
    for (std::size_t i = 0; i < joints->size(); ++i) {
      const std::string at = in.at("joints") + "/" + std::to_string(i);
      rb.joints.push_back(readJoint(SceneDataReader((*joints)[i], ctx, at), object, i));
    }
  }
  // The callbacks write through object.body, not through this local, so the list must keep its
  // order after this.
  object.body = rb;
}

void readTrigger(const nlohmann::json& data, SceneObject& object, LoadContext& ctx,
                 const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"shape", "size", "surface"});
  TriggerVolume volume;
  volume.shape = in.word("shape", kShapeNames, Shape::Box);
  volume.size = in.size(volume.shape, rangeOf(kVolumeRanges, "size"));
  // Without this block the surface stays empty, which differs from a surface whose values are all
  // 0.
  if (const nlohmann::json* surface = in.find("surface")) {
    const std::string at = in.at("surface");
    const SceneDataReader ground(*surface, ctx, at);
    ground.allowOnly({"rollingResistance", "topSpeed", "ground"});
    Surface s;
    s.rollingResistance = ground.number(rangeOf(kVolumeRanges, "rollingResistance"), 0.0f);
    s.topSpeed = ground.number(rangeOf(kVolumeRanges, "topSpeed"), 0.0f);
    s.ground = ground.word("ground", kGroundTypeNames, GroundType::None);
    volume.surface = s;
  }
  object.trigger = volume;
}

void readWalker(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"speed", "turnSpeed", "stepHeight", "view"});
  // Comes first because the checks below dereference the body.
  if (!object.body) in.fail("a walker walks its object's body: the object needs a body");
  if (!object.body->joints.empty()) in.fail("a walker is held by no joint");
  // One parent is allowed as long as it has none itself; an object any deeper is refused.
  if (object.parent() && object.parent()->parent())
    in.fail("a walker is a top-level object: it walks in the world's coordinates");
  // The body has passed its own, far wider range; here a side of 1.8 m passes and one of 6 m does
  // not.
  for (const float part : {object.body->size.x, object.body->size.y, object.body->size.z})
    in.holdTo(rangeOf(kWalkerRanges, "body size"), part);
  Walker walker;
  walker.speed = in.number(rangeOf(kWalkerRanges, "speed"), walker.speed);
  walker.turnSpeed = in.number(rangeOf(kWalkerRanges, "turnSpeed"), walker.turnSpeed);
  walker.stepHeight = in.number(rangeOf(kWalkerRanges, "stepHeight"), walker.stepHeight);
  walker.viewPath = in.read<std::string>("view", "");
  // Stored before the callback is registered, since that writes the view into the object's walker
  // and not into this local.
  object.walker = walker;
  if (walker.viewPath.empty()) return;
  // Waits for the whole scene, as joints do, because the view may stand later in the file.
  ctx.later([&ctx, &object, path = walker.viewPath, at = in.at("view")] {
    SceneObject* view = ctx.resolve(path);
    if (!view) ctx.fail(at, "no object \"" + path + "\" in the scene");
    if (view == &object) ctx.fail(at, "a walker is not its own view");
    object.walker->view = view;
  });
}

}  // namespace engine
