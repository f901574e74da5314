#pragma once

#include <cstdint>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/StepRoutine.h"

namespace game {

// Holds an angle within min and max, after bringing one turn too far back by 360.
float ClampAngle(float angle, float min, float max);

// The garage camera: circles its target slowly, follows a drag within a pitch range, and moves
// smoothly along a ring of stations, each with the target it circles there.
class CameraRot : public engine::Component {
 public:
  std::vector<engine::SceneObject*> cameraPositions;
  float transitionDuration = 1.0f;
  std::int32_t currentIndex = 0;
  bool isMoving = false;
  std::vector<engine::SceneObject*> cartargets;
  float distance = 10.0f;
  float lerpSpeed = 15.0f;
  float xSpeed = 250.0f;
  float ySpeed = 120.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  bool isDrag = false;
  float x = 0.0f;
  float y = 0.0f;
  std::int32_t currentTargetIndex = 0;

  static void bind(engine::Binder<CameraRot>& b);

  void onStart() override;
  void onFrame() override;
  void onPointerDrag(const engine::PointerDrag& drag) override;

  void OnPointerDrag(const engine::PointerDrag& eventData);
  void OnEndDrag(const engine::PointerDrag& eventData);
  void MoveToNextPosition();
  void MoveToPreviousPosition();
  void SetCurrentTarget(int index);
  void gameplayy();

 private:
  void moveAlongTheRing(int step);
  engine::StepRoutine MoveCameraSmooth(engine::SceneObject* targetPosition);
  engine::SceneObject* cam_ = nullptr;
  bool placed_ = false;  // start-up found stations; without them the camera stays as placed
};

}  // namespace game
