/*
 * Keeps two angles, x for yaw and y for pitch, and turns them into an orbit around the target at
 * currentIndex. Each frame a drag or a slow drift changes the angles, then rotation and position
 * are blended toward the orbit pose. A move to another station runs as a routine over several
 * frames, with isMoving barring a second one, and it updates currentIndex only at its end, so the
 * orbit keeps its old target until then. The frame step waits for onStart to find stations and set
 * placed_.
 */
#include "game/menu/CameraRot.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "game/menu/PlayerSelectionController.h"

namespace game {

using engine::Quat;
using engine::Vec3;

// Shifts by one turn at most, then clamps. With limits -20 and 80, 370 becomes 10 and is kept,
// while 350 is not shifted and ends at 80.
float ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  if (angle < min) return min;
  if (angle > max) return max;
  return angle;
}

void CameraRot::bind(engine::Binder<CameraRot>& b) {
  // cam reads as the camera object's path, or null until onStart has set it; mouseEvent reads as
  // null at all times.
  b.field("cameraPositions", &CameraRot::cameraPositions)
      .field("transitionDuration", &CameraRot::transitionDuration)
      .field("currentIndex", &CameraRot::currentIndex)
      .field("isMoving", &CameraRot::isMoving)
      .field("cartargets", &CameraRot::cartargets)
      .field("distance", &CameraRot::distance)
      .field("lerpSpeed", &CameraRot::lerpSpeed)
      .field("xSpeed", &CameraRot::xSpeed)
      .field("ySpeed", &CameraRot::ySpeed)
      .field("yMinLimit", &CameraRot::yMinLimit)
      .field("yMaxLimit", &CameraRot::yMaxLimit)
      .field("isDrag", &CameraRot::isDrag)
      .field("x", &CameraRot::x)
      .field("y", &CameraRot::y)
      .property(
          "cam",
          [](const CameraRot& c) { return c.cam_ ? engine::json(c.cam_->path()) : engine::json(nullptr); })
      .property("mouseEvent", [](const CameraRot&) { return engine::json(nullptr); })
      .field("currentTargetIndex", &CameraRot::currentTargetIndex)
      .op("MoveToNextPosition", &CameraRot::MoveToNextPosition)
      .op("MoveToPreviousPosition", &CameraRot::MoveToPreviousPosition)
      .op("SetCurrentTarget", &CameraRot::SetCurrentTarget)
      .op("gameplayy", &CameraRot::gameplayy);
}

void CameraRot::onStart() {
  if (cameraPositions.empty()) {
    engine().log().error("No camera positions assigned to CameraGarageController!");
    return;
  }
  engine::SceneObject& self = object();
  // Taken before the jump to the station below, so the orbit starts from the angles the object had
  // in the scene, not from the station's.
  x = self.rotation().y;
  y = self.rotation().x;
  cam_ = &self;
  // Physics must not turn a body whose rotation is set here every frame.
  if (self.body) self.body->freezeRotation = true;
  engine().clock().setTimeScale(1.0f);
  // An index outside the list, or an empty slot, leaves the camera where it is; the orbit still
  // starts.
  if (currentIndex >= 0 && static_cast<std::size_t>(currentIndex) < cameraPositions.size()) {
    if (engine::SceneObject* station = cameraPositions[static_cast<std::size_t>(currentIndex)]) {
      self.setPosition(station->position());
      self.setRotation(station->rotation());
    }
  }
  placed_ = true;
}

void CameraRot::onFrame() {
  if (!placed_) return;
  const engine::Input& input = engine().input();
  // This frame's answer: a press or release decides at once, otherwise isDrag still holds from an
  // earlier press or drag event.
  bool drag = isDrag;
  if (input.pointerDown()) {
    isDrag = true;
    drag = true;
  } else if (input.pointerUp()) {
    isDrag = false;
    drag = false;
  }
  if (drag) {
    // With the default speeds an axis value of 1 turns by 250 * 0.02 = 5 degrees and tilts by 120
    // * 0.02 = 2.4. The drift in the other branch is 250 * 0.01 * 0.02 = 0.05 degrees a frame.
    x += input.axis("Mouse X") * xSpeed * 0.02f;
    y = ClampAngle(y - input.axis("Mouse Y") * ySpeed * 0.02f, yMinLimit, yMaxLimit);
  } else {
    // A fixed step per frame, whatever the frame time.
    x += xSpeed * 0.01f * 0.02f;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
  }
  const Quat q = Quat::fromEuler({y, x, 0.0f});
  engine::SceneObject& self = object();
  // The default 15 at 1/60 of a second closes a quarter of the gap. The clamp makes a long frame
  // land on the goal, not beyond it.
  const float blend = std::clamp(lerpSpeed * engine().clock().deltaTime(), 0.0f, 1.0f);
  self.setRotation(engine::nlerp(Quat::fromEuler(self.rotation()), q, blend).toEuler());
  if (currentIndex >= 0 && static_cast<std::size_t>(currentIndex) < cartargets.size() &&
      cartargets[static_cast<std::size_t>(currentIndex)]) {
    // Steps back from the target by distance along the view direction, so the camera at this point
    // looks straight at it.
    const Vec3 p =
        cartargets[static_cast<std::size_t>(currentIndex)]->position() + q.rotate({0.0f, 0.0f, -distance});
    self.setPosition(self.position() + (p - self.position()) * blend);
  }
}

void CameraRot::onPointerDrag(const engine::PointerDrag& drag) {
  // Every phase but End counts as dragging.
  if (drag.phase == engine::DragPhase::End) {
    OnEndDrag(drag);
  } else {
    OnPointerDrag(drag);
  }
}

void CameraRot::OnPointerDrag(const engine::PointerDrag&) {
  isDrag = true;
}

void CameraRot::OnEndDrag(const engine::PointerDrag&) {
  isDrag = false;
}

void CameraRot::MoveToNextPosition() {
  moveAlongTheRing(1);
}

void CameraRot::MoveToPreviousPosition() {
  moveAlongTheRing(-1);
}

void CameraRot::moveAlongTheRing(int step) {
  if (isMoving || cameraPositions.empty()) return;
  // Widened to 64 bits so that adding the step cannot overflow. With 4 stations, index 0 and step
  // -1 give (-1 + 4) % 4 = 3, the last one.
  const auto count = static_cast<std::int64_t>(cameraPositions.size());
  // Wrapped to a station even when the scene or a script set the index outside the ring, below 0 too.
  const std::int64_t station = ((static_cast<std::int64_t>(currentIndex) + step) % count + count) % count;
  startRoutine(MoveCameraSmooth(cameraPositions[static_cast<std::size_t>(station)]));
}

engine::StepRoutine CameraRot::MoveCameraSmooth(engine::SceneObject* targetPosition) {
  isMoving = true;
  // Summed in double: sixty float steps of 1/60 fall just short of 1.0 and would cost the move a frame.
  double elapsed = 0.0;
  engine::SceneObject& self = object();
  const Vec3 startPosition = self.position();
  const Quat startRotation = Quat::fromEuler(self.rotation());
  // A zero duration skips the loop and jumps to the station below. A null station skips both, so
  // pose and index stay and only isMoving is cleared.
  while (elapsed < transitionDuration && targetPosition) {
    elapsed += engine().clock().deltaTime();
    const auto t = static_cast<float>(std::clamp(elapsed / transitionDuration, 0.0, 1.0));
    self.setPosition(startPosition + (targetPosition->position() - startPosition) * t);
    self.setRotation(engine::nlerp(startRotation, Quat::fromEuler(targetPosition->rotation()), t).toEuler());
    co_await engine::NextFrame{};
  }
  // Lands exactly on the station, then looks up its index; a station listed twice gives the first
  // place.
  if (targetPosition) {
    self.setPosition(targetPosition->position());
    self.setRotation(targetPosition->rotation());
    const auto at = std::find(cameraPositions.begin(), cameraPositions.end(), targetPosition);
    if (at != cameraPositions.end()) currentIndex = static_cast<std::int32_t>(at - cameraPositions.begin());
  }
  isMoving = false;
}

void CameraRot::SetCurrentTarget(int index) {
  // An index without a target is ignored and the old one kept.
  if (index >= 0 && static_cast<std::size_t>(index) < cartargets.size()) currentTargetIndex = index;
}

void CameraRot::gameplayy() {
  PlayerSelectionController::driveOwnedBus(engine());
  engine().scenes().load("GamePlay");
}

}  // namespace game
