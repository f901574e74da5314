/*
 * Grows an image's fill up to the amount it held, with a routine that advances by the game clock
 * each frame and shapes its progress with ease.
 */
#include "engine/FillTween.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine {

float ease(Easing easing, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (easing) {
    case Easing::Linear:
      return t;
    case Easing::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Easing::InOutQuad:
      // The halves meet at 0.5; t = 0.75 gives 1 - 2 * 0.25 * 0.25 = 0.875.
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Easing::OutCubic:
      return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
  }
  return t;
}

void FillTween::bind(Binder<FillTween>& b) {
  b.field("duration", &FillTween::duration)
      .field("easing", &FillTween::easing)
      .field("from", &FillTween::from)
      .property("playing", [](const FillTween& t) { return json(t.playing_); })
      .op("Play", &FillTween::Play);
}

void FillTween::Play() {
  if (!object().ui) return;
  stopAllRoutines();
  // The target is read before the routine overwrites the fill with `from`.
  startRoutine(run(object().ui->fillAmount()));
}

StepRoutine FillTween::run(float to) {
  playing_ = true;
  UiElement& image = *object().ui;
  float elapsed = 0.0f;
  image.setFillAmount(from);
  while (elapsed < duration) {
    co_await NextFrame{};
    elapsed += engine().clock().deltaTime();
    image.setFillAmount(from + (to - from) * ease(easing, elapsed / duration));
  }
  // Lands exactly on the target; with a duration of 0 or less the loop is skipped and nothing is
  // divided by it.
  image.setFillAmount(to);
  playing_ = false;
}

}  // namespace engine
