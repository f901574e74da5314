#pragma once

#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/StepRoutine.h"

namespace game {

// A loading screen with a progress bar. The bar fills at a fixed rate rather than following the
// load, and the new scene is let in only once the bar is full, however fast the load is.
class Loading : public engine::Component {
 public:
  // Share of the full bar gained per second of game time: 0.1 × 3.0.
  static constexpr float kFillRate = 0.1f;
  static constexpr float kFillBoost = 3.0f;
  // A background load with its activation held reports this once the scene is ready.
  static constexpr float kReadyProgress = 0.9f;

  engine::SceneObject* loadingScreen = nullptr;
  engine::ImageRef loadingSlider;
  engine::TextRef loadingText;

  static void bind(engine::Binder<Loading>& b);

  // For the controls of the scene that carries the screen. A name outside the scene list is refused
  // with an error line and changes nothing.
  void Scene(const std::string& leveName);

  // The percentage the text shows for a fill amount, rounded half away from zero.
  static std::string percentText(float fill);

 private:
  // The name and the handle of its load are the routine's own: a second press starts a second
  // routine, and each lets in the load it started.
  engine::StepRoutine LoadScene(std::string leveName);
};

}  // namespace game
