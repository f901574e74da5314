#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace game {

// The menu's background music, its click sound and the music and sound switches with their
// indicators. It outlives its scene; the controller of the next visit to the menu replaces it and
// turns both switches on again. Away from the menu its indicators are gone (the engine empties
// references to objects that went away); the sources it carries as children stay with it.
class SoundController : public engine::Component {
 public:
  static bool isMusic;
  static bool isSound;
  static SoundController* Instance;

  engine::SoundRef click;
  engine::SoundRef BGMusic;
  engine::SceneObject* musicOff = nullptr;
  engine::SceneObject* musicOn = nullptr;
  engine::SceneObject* soundOff = nullptr;
  engine::SceneObject* soundOn = nullptr;

  static void bind(engine::Binder<SoundController>& b);
  ~SoundController() override;

  void onStart() override;

  void Music();
  void Sound();
  void PlayClick();
};

}  // namespace game
