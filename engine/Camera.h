#pragma once

#include <string>
#include <vector>

#include "base/NameTable.h"
#include "engine/Math.h"

namespace engine {

class SceneObject;

// How a camera finds its pose each frame.
//  - fixed: the object's own place; it looks along its +z (game code such as the garage orbit moves it).
//  - follow: behind, above or inside a target object, by one of its views, in the target's axes (x
//    right, y up, z forward) turned by its heading only, so the view stays level when the target
//    tilts. On a target with a car controller the view is its cameraView, so the camera button goes
//    through the views.
//  - path: keyframes in world metres (or written in an object's frame and put in the world's at load),
//    played from the moment the object becomes active (a cut-scene).
enum class CameraKind { Fixed, Follow, Path };

inline constexpr base::NameTable<CameraKind, 3> kCameraKindNames{{{
    {CameraKind::Fixed, "fixed"},
    {CameraKind::Follow, "follow"},
    {CameraKind::Path, "path"},
}}};

struct CameraView {
  Vec3 offset;  // where the eye is, in the target's axes
  Vec3 lookAt;  // the point looked at, in the target's axes
};

struct CameraKey {
  float time = 0;  // seconds after the camera's object became active
  Vec3 position;
  Vec3 lookAt;
};

struct CameraPose {
  Vec3 eye;
  Vec3 lookAt;
};

// A camera part of a scene object. Among the cameras active in the hierarchy the one of the highest
// priority draws; the scenes use 30 for cut-scenes, 20 for the vehicle camera, 10 for the on-foot view
// and 0 for a scene's resting camera, so a cut-scene takes over from the bus and the bus from the
// driver just by being activated.
struct Camera {
  CameraKind kind = CameraKind::Fixed;
  int priority = 0;
  float fieldOfView = 60.0f;  // vertical, degrees
  std::string target;         // follow: the path of the object followed
  SceneObject* targetObject = nullptr;
  std::vector<CameraView> views;
  std::vector<CameraKey> path;
  // path: the object whose frame (its place and heading) the keys were written in; at load they are
  // put in the level's, so `path` holds the level's metres either way.
  std::string relativeTo;
  // Game time at which the object last became active in the hierarchy: where a path starts.
  double activatedAt = 0;
};

// The pose of view `view` of a target at `position` turned by `rotation` (the window passes the
// target's heading).
CameraPose followPose(const CameraView& view, Vec3 position, const Quat& rotation);
// The pose `t` seconds into a path: held at the first key before it and at the last after it, eased
// between keys so that a cut-scene starts and ends at rest. An empty path gives a pose at the origin.
CameraPose pathPose(const std::vector<CameraKey>& path, float t);
// The view of a follow camera that its target's car controller selects (view 0 for any other target).
int followViewIndex(const Camera& camera);

}  // namespace engine
