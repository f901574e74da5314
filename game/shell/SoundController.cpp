#include "game/shell/SoundController.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace game {

bool SoundController::isMusic = false;
bool SoundController::isSound = false;
SoundController* SoundController::Instance = nullptr;

void SoundController::bind(engine::Binder<SoundController>& b) {
  b.staticField("isMusic", &SoundController::isMusic)
      .staticField("isSound", &SoundController::isSound)
      .field("click", &SoundController::click)
      .field("BGMusic", &SoundController::BGMusic)
      .field("musicOff", &SoundController::musicOff)
      .field("musicOn", &SoundController::musicOn)
      .field("soundOff", &SoundController::soundOff)
      .field("soundOn", &SoundController::soundOn)
      .op("Music", &SoundController::Music)
      .op("Sound", &SoundController::Sound)
      .op("PlayClick", &SoundController::PlayClick)
      .resetStatics([] {
        isMusic = false;
        isSound = false;
        Instance = nullptr;
      });
}

SoundController::~SoundController() {
  if (Instance == this) Instance = nullptr;
}

namespace {
bool carriedBy(const engine::SceneObject* target, const engine::SceneObject& owner) {
  for (const engine::SceneObject* o = target; o; o = o->parent()) {
    if (o == &owner) return true;
  }
  return false;
}
}  // namespace

void SoundController::onCreate() {
  // Created while its scene is being entered, with every reference resolved and still valid.
  homeVisit_ = engine().scenes().sceneVisit();
  clickCarried_ = carriedBy(click.object, object());
  musicCarried_ = carriedBy(BGMusic.object, object());
  musicOffCarried_ = carriedBy(musicOff, object());
  musicOnCarried_ = carriedBy(musicOn, object());
  soundOffCarried_ = carriedBy(soundOff, object());
  soundOnCarried_ = carriedBy(soundOn, object());
}

void SoundController::onStart() {
  if (Instance && Instance != this) engine().destroy(Instance->object());
  Instance = this;
  engine().keepAcrossScenes(object());
  isMusic = false;
  isSound = false;
  Music();
  Sound();
}

bool SoundController::reachable(const engine::SceneObject* target, bool carried) const {
  return target && (carried || engine().scenes().sceneVisit() == homeVisit_);
}

void SoundController::show(engine::SceneObject* target, bool canReach, bool visible) {
  if (canReach) target->setActive(visible);
}

void SoundController::Music() {
  isMusic = !isMusic;
  if (reachable(BGMusic.object, musicCarried_)) {
    if (isMusic) {
      BGMusic->play();
    } else {
      BGMusic->pause();
    }
  }
  show(musicOn, reachable(musicOn, musicOnCarried_), isMusic);
  show(musicOff, reachable(musicOff, musicOffCarried_), !isMusic);
}

void SoundController::Sound() {
  isSound = !isSound;
  show(soundOn, reachable(soundOn, soundOnCarried_), isSound);
  show(soundOff, reachable(soundOff, soundOffCarried_), !isSound);
}

void SoundController::PlayClick() {
  if (isSound && reachable(click.object, clickCarried_)) click->play();
}

}  // namespace game
