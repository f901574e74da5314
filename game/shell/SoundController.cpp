/*
 * Keeps one controller alive across scenes and flips the static music and sound switches, each
 * flip updating its pair of indicators. onStart makes the newest controller the Instance and ends
 * with both switches on. PlayClick obeys the sound switch at each click, while the music plays or
 * pauses at the flip itself.
 */
#include "game/shell/SoundController.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace game {

bool SoundController::isMusic = false;
bool SoundController::isSound = false;
SoundController* SoundController::Instance = nullptr;

void SoundController::bind(engine::Binder<SoundController>& b) {
  b.staticField("isMusic", &SoundController::isMusic)
      .staticField("isSound", &SoundController::isSound)
      .staticField("Instance", &SoundController::Instance)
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
  // A controller destroyed after its successor took over must leave the successor's pointer alone.
  if (Instance == this) Instance = nullptr;
}

void SoundController::onStart() {
  if (Instance && Instance != this) engine().destroy(Instance->object());
  Instance = this;
  engine().keepAcrossScenes(object());
  // Music() and Sound() flip rather than set, so both start from false here: false becomes true,
  // the music plays and the "on" indicators show, whatever the last controller left in the
  // statics.
  isMusic = false;
  isSound = false;
  Music();
  Sound();
}

namespace {
void show(engine::SceneObject* indicator, bool visible) {
  if (indicator) indicator->setActive(visible);
}
}  // namespace

void SoundController::Music() {
  isMusic = !isMusic;
  if (BGMusic) {
    if (isMusic) {
      BGMusic->play();
    } else {
      BGMusic->pause();
    }
  }
  show(musicOn, isMusic);
  show(musicOff, !isMusic);
}

void SoundController::Sound() {
  isSound = !isSound;
  show(soundOn, isSound);
  show(soundOff, !isSound);
}

void SoundController::PlayClick() {
  if (isSound && click) click->play();
}

}  // namespace game
