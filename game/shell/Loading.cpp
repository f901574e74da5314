#include "game/shell/Loading.h"

#include <fmt/format.h>
#include <cmath>
#include <memory>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"

namespace game {

void Loading::bind(engine::Binder<Loading>& b) {
  b.field("loadingScreen", &Loading::loadingScreen)
      .field("loadingSlider", &Loading::loadingSlider)
      .field("loadingText", &Loading::loadingText)
      .op("Scene", &Loading::Scene);
}

void Loading::Scene(const std::string& leveName) {
  // Checked before anything is shown: a screen that opened on a load that can never finish would
  // hold the player forever.
  if (!engine().scenes().indexOf(leveName)) {
    engine().log().error("Loading: no scene named \"" + leveName + "\" in the scene list; staying here");
    return;
  }
  startRoutine(LoadScene(leveName));
  if (loadingScreen) loadingScreen->setActive(true);
  engine().scenes().releaseUnusedAssets();
}

std::string Loading::percentText(float fill) {
  // The product is taken in single precision, as the bar holds it; std::round then rounds the exact
  // value half away from zero, where a plain "{:.0f}" would round a half to even (12.5 to "12").
  const float percent = fill * 100.0f;
  return fmt::format("<size=100>{0:.0f}%</size>", std::round(static_cast<double>(percent)));
}

engine::StepRoutine Loading::LoadScene(std::string leveName) {
  co_await engine::NextFrame{};
  const std::shared_ptr<engine::AsyncSceneLoad> load = engine().scenes().loadAsync(leveName);
  if (!load) co_return;  // the scene list was checked in Scene(); the engine has logged why
  load->allowSceneActivation = false;
  for (;;) {
    if (load->isDone()) co_return;
    if (loadingSlider) {
      const float frameTime = engine().clock().deltaTime();
      loadingSlider->setFillAmount(loadingSlider->fillAmount() + (frameTime * kFillRate) * kFillBoost);
      if (loadingText) loadingText->text = percentText(loadingSlider->fillAmount());
      if (load->progress() >= kReadyProgress && loadingSlider->fillAmount() == 1.0f) {
        load->allowSceneActivation = true;
      }
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace game
