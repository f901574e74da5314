#include "engine/CameraReader.h"

#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

void readCamera(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"kind", "priority", "fieldOfView", "target", "views", "path"});
  if (!in.has("kind")) in.failAt("kind", "a camera needs a kind: " + kCameraKindNames.wordList());
  Camera camera;
  camera.kind = in.word("kind", kCameraKindNames, CameraKind::Fixed);
  camera.priority = in.read<int>("priority", 0);
  camera.fieldOfView =
      in.within("fieldOfView", camera.fieldOfView, 10, 120, "a field of view is 10 to 120 degrees");
  const bool follow = camera.kind == CameraKind::Follow, path = camera.kind == CameraKind::Path;
  if (in.has("target") != follow)
    ctx.fail(where + (follow ? "" : "/target"),
             follow ? "a follow camera needs a target" : "only a follow camera has a target");
  if (in.has("views") != follow)
    ctx.fail(where + (follow ? "" : "/views"),
             follow ? "a follow camera needs its views" : "only a follow camera has views");
  if (in.has("path") != path)
    ctx.fail(where + (path ? "" : "/path"),
             path ? "a path camera needs its path" : "only a path camera has a path");
  if (follow) {
    camera.target = in.read<std::string>("target", "");
    const nlohmann::json& views = *in.find("views");
    if (!views.is_array() || views.empty()) in.failAt("views", "expected a list of at least one view");
    for (std::size_t i = 0; i < views.size(); ++i) {
      const std::string at = in.at("views") + "/" + std::to_string(i);
      const SceneDataReader view(views[i], ctx, at);
      view.allowOnly({"offset", "lookAt"});
      CameraView v{view.vec3("offset", {}), view.vec3("lookAt", {})};
      if (v.offset == v.lookAt) view.failAt("lookAt", "a view looks at a point away from its eye");
      camera.views.push_back(v);
    }
    ctx.later([&ctx, &object, at = in.at("target")] {
      Camera& cam = *object.camera;
      SceneObject* target = ctx.resolve(cam.target);
      if (!target) ctx.fail(at, "no object \"" + cam.target + "\" in the scene");
      if (target == &object) ctx.fail(at, "a camera cannot follow itself");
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
      k.time = key.read<float>("time", 0);
      k.position = key.vec3("position", {});
      k.lookAt = key.vec3("lookAt", {});
      if (!std::isfinite(k.time) || k.time < 0) key.failAt("time", "a key's time is 0 or more");
      if (i > 0 && k.time <= camera.path.back().time)
        key.failAt("time", "keys come in order of time, each after the one before");
      if (k.position == k.lookAt) key.failAt("lookAt", "a key looks at a point away from its eye");
      camera.path.push_back(k);
    }
  }
  object.camera = camera;
}

}  // namespace engine
