/*
 * Reads a camera's scene data into a Camera and stores it on its object, refusing keys that do not
 * belong to the camera's kind. Other objects may not exist yet at that point, so whatever depends
 * on them is handed to ctx.later as a callback. One callback links a follow camera to its target,
 * the other moves a path's keys from an object's frame into the level's. Both work on the camera
 * stored on the object, not on the local one filled here.
 */
#include "engine/CameraReader.h"

#include "engine/Math.h"
#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// The numbers of a camera, a follow camera's view and a path camera's key, and why a level needs no
// others.
constexpr NumberRange kCameraRanges[] = {
    {"priority", -1000, 1000, "", "a scene ranks its few cameras: cut-scenes 30, the bus 20, on foot 10"},
    {"fieldOfView", 10, 120, "degrees", "narrower is a telescope, wider bends the picture past use"},
};
constexpr NumberRange kViewRanges[] = {
    {"offset", -1000, 1000, "m", "in the target's axes; from a kilometre away the target is a dot"},
    {"lookAt", -1000, 1000, "m", "in the target's axes; a kilometre from it is out of the picture"},
};
constexpr NumberRange kKeyRanges[] = {
    {"time", 0, 3600, "s", "after the camera became active; a cut-scene lasts seconds, not an hour"},
    {"position", -kWorldReach, kWorldReach, "m",
     "a point of the level, which lies within 100 km of its origin"},
    {"lookAt", -kWorldReach, kWorldReach, "m",
     "a point of the level, which lies within 100 km of its origin"},
};

}  // namespace

void readCamera(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"kind", "priority", "fieldOfView", "target", "views", "path", "relativeTo"});
  if (!in.has("kind")) in.failAt("kind", "a camera needs a kind: " + kCameraKindNames.wordList());
  Camera camera;
  camera.kind = in.word("kind", kCameraKindNames, CameraKind::Fixed);
  camera.priority = in.integer(rangeOf(kCameraRanges, "priority"), 0);
  camera.fieldOfView = in.number(rangeOf(kCameraRanges, "fieldOfView"), camera.fieldOfView);
  const bool follow = camera.kind == CameraKind::Follow, path = camera.kind == CameraKind::Path;
  // The two sides differ in two cases: a follow camera without a target, or another kind with one.
  // A missing key is reported at the camera itself, since it has no place of its own, and a
  // surplus one at its own place. The checks of views and path work the same way.
  if (in.has("target") != follow)
    ctx.fail(where + (follow ? "" : "/target"),
             follow ? "a follow camera needs a target" : "only a follow camera has a target");
  if (in.has("views") != follow)
    ctx.fail(where + (follow ? "" : "/views"),
             follow ? "a follow camera needs its views" : "only a follow camera has views");
  if (in.has("path") != path)
    ctx.fail(where + (path ? "" : "/path"),
             path ? "a path camera needs its path" : "only a path camera has a path");
  if (in.has("relativeTo") && !path)
    in.failAt("relativeTo", "only a path camera's keys are relative to an object");
  if (follow) {
    camera.target = in.read<std::string>("target", "");
    // The result of find is dereferenced unchecked: this relies on the check above having stopped
    // a follow camera without views.
    const nlohmann::json& views = *in.find("views");
    if (!views.is_array() || views.empty()) in.failAt("views", "expected a list of at least one view");
    for (std::size_t i = 0; i < views.size(); ++i) {
      const std::string at = in.at("views") + "/" + std::to_string(i);
      const SceneDataReader view(views[i], ctx, at);
      view.allowOnly({"offset", "lookAt"});
      CameraView v{view.vec3(rangeOf(kViewRanges, "offset"), {}),
                   view.vec3(rangeOf(kViewRanges, "lookAt"), {})};
      if (v.offset == v.lookAt) view.failAt("lookAt", "a view looks at a point away from its eye");
      camera.views.push_back(v);
    }
    // `at` is captured by value because this function's locals are gone when the callback runs;
    // `object` is held by reference and must outlive it.
    ctx.later([&ctx, &object, at = in.at("target")] {
      Camera& cam = *object.camera;
      SceneObject* target = ctx.resolve(cam.target);
      if (!target) ctx.fail(at, "no object \"" + cam.target + "\" in the scene");
      if (target == &object) ctx.fail(at, "a camera cannot follow itself");
      // Every view the vehicle can switch to needs an entry here: 4 on the vehicle against 3 on
      // the camera is refused, while spare camera views are accepted. Otherwise followViewIndex
      // would clamp, and the fourth view would just show the third again.
      if (target->vehicle && target->vehicle->cameraViews > static_cast<int>(cam.views.size())) {
        ctx.fail(at, "\"" + cam.target + "\" has " + std::to_string(target->vehicle->cameraViews) +
                         " camera views, the camera " + std::to_string(cam.views.size()));
      }
      cam.targetObject = target;
    });
  }
  if (path) {
    const nlohmann::json& keys = *in.find("path");
    if (!keys.is_array() || keys.empty()) in.failAt("path", "expected a list of at least one key");
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string at = in.at("path") + "/" + std::to_string(i);
      const SceneDataReader key(keys[i], ctx, at);
      key.allowOnly({"time", "position", "lookAt"});
      if (!key.has("time")) key.failAt("time", "a key needs its time");
      CameraKey k;
      k.time = key.number(rangeOf(kKeyRanges, "time"), 0);
      k.position = key.vec3(rangeOf(kKeyRanges, "position"), {});
      k.lookAt = key.vec3(rangeOf(kKeyRanges, "lookAt"), {});
      // Times must rise strictly, so keys at 0, 2 and 2 fail at the third. pathPose counts on this
      // order: it takes the first key not earlier than t and divides by the time since the key
      // before.
      if (i > 0 && k.time <= camera.path.back().time)
        key.failAt("time", "keys come in order of time, each after the one before");
      if (k.position == k.lookAt) key.failAt("lookAt", "a key looks at a point away from its eye");
      camera.path.push_back(k);
    }
    // Keys written in an object's frame (a cut-scene's around its stop) are put in the level's once every
    // object stands where it will: the frame is where the object is at load, turned by its heading.
    if (in.has("relativeTo")) {
      camera.relativeTo = in.read<std::string>("relativeTo", "");
      ctx.later([&ctx, &object, at = in.at("relativeTo")] {
        Camera& cam = *object.camera;
        const SceneObject* frame = ctx.resolve(cam.relativeTo);
        if (!frame)
          ctx.fail(at, "no object \"" + cam.relativeTo + "\" in the scene for the keys to be relative to");
        // Place and heading are taken once, so the path stays where it is if the object moves
        // afterwards.
        const Vec3 origin = frame->worldPosition();
        const Quat heading = Quat::fromEuler({0, headingOf(frame->worldRotation()), 0});
        // The keys are overwritten in place, so a second run would shift them again. With the
        // frame at (10, 0, 5) and heading 0, a key at (0, 2, -8) becomes (10, 2, -3).
        for (CameraKey& key : cam.path) {
          key.position = origin + heading.rotate(key.position);
          key.lookAt = origin + heading.rotate(key.lookAt);
        }
      });
    }
  }
  object.camera = camera;
}

}  // namespace engine
