/*
 * Dresses the yard's bus once from the saved choices, then watches it every frame and returns it
 * to its starting pose when it gets stuck or falls. onStart keeps that pose, so it has to run
 * before putBack can be used. BusRecovery does the timing in stranding_, which onFrame feeds and
 * which a frozen bus or a return clears.
 */
#include "game/menu/TestDriveBus.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "game/shell/BusDrive.h"
#include "game/shell/ProgressKeys.h"

namespace game {

namespace {
// A choice outside the list hides every object in it, since no position matches.
void showOnly(const std::vector<engine::SceneObject*>& objects, int choice) {
  for (std::size_t j = 0; j < objects.size(); ++j) {
    if (objects[j]) objects[j]->setActive(static_cast<int>(j) == choice);
  }
}
}  // namespace

void TestDriveBus::bind(engine::Binder<TestDriveBus>& b) {
  b.field("buses", &TestDriveBus::buses)
      .field("roofs", &TestDriveBus::roofs)
      .field("frontBumpers", &TestDriveBus::frontBumpers)
      .field("backBumpers", &TestDriveBus::backBumpers)
      .field("FlagM", &TestDriveBus::FlagM)
      .field("FlagT", &TestDriveBus::FlagT)
      .op("BackToMenu", &TestDriveBus::BackToMenu);
}

void TestDriveBus::onStart() {
  startPosition_ = object().position();
  startRotation_ = object().rotation();
  const auto& store = engine().store();
  showOnly(buses, store.read(keys::CurrentPlayer));
  BusDrive::apply(engine(), &object(), store.read(keys::CurrentPlayer));
  showOnly(roofs, store.read(keys::Roof));
  showOnly(frontBumpers, store.read(keys::FrontBumper));
  showOnly(backBumpers, store.read(keys::BackBumper));
  const std::int32_t flag = store.read(keys::FlagTR);
  // With no material name, or a flag number outside the list, the material keeps the texture it
  // has; the sign is tested before the cast.
  if (!FlagM.name.empty() && flag >= 0 && static_cast<std::size_t>(flag) < FlagT.size()) {
    engine().graphics().material(FlagM.name).mainTexture = FlagT[static_cast<std::size_t>(flag)].name;
  }
}

void TestDriveBus::onFrame() {
  // Time spent frozen or without a body does not count toward the 3 seconds, and it breaks a count
  // already begun.
  if (!object().body || object().body->constraints == engine::BodyConstraints::FreezeAll) {
    stranding_.reset();
    return;
  }
  // The yard has no river: only the bus's lean counts.
  const BusRecovery::Trouble trouble = BusRecovery::troubleOf(object(), nullptr, false);
  if (stranding_.stranded(trouble, engine().clock().deltaTime())) {
    engine().log().info(std::string("TestDriveBus: the bus ") + BusRecovery::describe(trouble) +
                        " for 3 s; it is back at the start of the yard");
    putBack();
  }
}

void TestDriveBus::onFall(engine::SceneObject& fallen) {
  if (&fallen == &object()) putBack();
}

void TestDriveBus::putBack() {
  object().setPosition(startPosition_);
  object().setRotation(startRotation_);
  // A fall can come in mid-count, and the seconds from before it must not carry over to the new
  // start.
  stranding_.reset();
}

void TestDriveBus::BackToMenu() {
  engine().scenes().load(1);
}

}  // namespace game
