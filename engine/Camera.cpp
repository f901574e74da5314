/*
 * Works out where a camera stands and looks: a follow view is turned and moved with its target, a
 * path is eased between keys, and the target's vehicle picks the view.
 */
#include "engine/Camera.h"

#include <algorithm>

#include "engine/SceneObject.h"

namespace engine {

namespace {
Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}
}  // namespace

CameraPose followPose(const CameraView& view, Vec3 position, const Quat& rotation) {
  return {position + rotation.rotate(view.offset), position + rotation.rotate(view.lookAt)};
}

CameraPose pathPose(const std::vector<CameraKey>& path, float t) {
  if (path.empty()) return {};
  if (t <= path.front().time) return {path.front().position, path.front().lookAt};
  for (std::size_t i = 1; i < path.size(); ++i) {
    const CameraKey& a = path[i - 1];
    const CameraKey& b = path[i];
    if (t > b.time) continue;
    const float span = b.time - a.time;
    // With keys at 2 s and 6 s, t = 3 gives u = 0.25, eased to 0.15625 below.
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    u = u * u * (3.0f - 2.0f * u);
    return {lerp(a.position, b.position, u), lerp(a.lookAt, b.lookAt, u)};
  }
  return {path.back().position, path.back().lookAt};
}

int followViewIndex(const Camera& camera) {
  if (camera.views.empty()) return 0;
  const int count = static_cast<int>(camera.views.size());
  const SceneObject* target = camera.targetObject;
  if (!target || !target->vehicle) return 0;
  // The vehicle's number may lie outside this camera's list: with 3 views, 5 gives 2 and -1 gives
  // 0.
  return std::clamp(target->vehicle->cameraView, 0, count - 1);
}

}  // namespace engine
