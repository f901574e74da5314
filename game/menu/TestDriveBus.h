#pragma once

#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Graphics.h"
#include "game/route/BusRecovery.h"

namespace game {

// The test-drive yard's bus: dressed when the yard starts from the saved choices of the garage (bus,
// roof/rim, bumpers, flag) and given that bus's drive, with a way back to the menu. It writes no saved key.
// Driven off the lot and fallen off the world, or left on its side or roof (BusRecovery), it is back
// where the yard started it, at rest.
class TestDriveBus : public engine::Component {
 public:
  std::vector<engine::SceneObject*> buses;
  std::vector<engine::SceneObject*> roofs;
  std::vector<engine::SceneObject*> frontBumpers;
  std::vector<engine::SceneObject*> backBumpers;
  engine::MaterialRef FlagM;
  std::vector<engine::AssetName> FlagT;

  static void bind(engine::Binder<TestDriveBus>& b);

  void onStart() override;
  void onFrame() override;
  void onFall(engine::SceneObject& fallen) override;
  void BackToMenu();

 private:
  engine::Vec3 startPosition_;
  engine::Vec3 startRotation_;
  BusRecovery stranding_;

  void putBack();
};

}  // namespace game
