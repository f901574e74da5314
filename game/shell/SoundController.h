#pragma once

#include <cstdint>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace game {

// The menu's background music, its click sound and the music and sound switches with their
// indicators. It outlives its scene; the controller of the next visit to the menu replaces it and
// turns both switches on again.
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

  void onCreate() override;
  void onStart() override;

  void Music();
  void Sound();
  void PlayClick();

 private:
  // Objects of the scene this controller came with are freed when that scene goes; only those it
  // carries along as its own children are still there after a scene change.
  bool reachable(const engine::SceneObject* target, bool carried) const;
  static void show(engine::SceneObject* target, bool reachable, bool visible);

  std::uint64_t homeVisit_ = 0;
  bool clickCarried_ = false;
  bool musicCarried_ = false;
  bool musicOffCarried_ = false;
  bool musicOnCarried_ = false;
  bool soundOffCarried_ = false;
  bool soundOnCarried_ = false;
};

}  // namespace game
