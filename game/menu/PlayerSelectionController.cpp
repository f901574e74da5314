/*
 * Steps through the buses one at a time and sells them, with the store holding the coins, the bus
 * shown and one key per bus that reads 1 once it is owned. Next and Prev move currentPlayer, then
 * fillBars and TurnOnPlayer redraw from it, so the index has to change first. Both purchases write
 * the bus's key and end in showOwned. lastOwnedShown_ trails the browsing and changes only on an
 * owned bus; driveOwnedBus falls back on it before a level, so a bus merely looked at is not
 * driven.
 */
#include "game/menu/PlayerSelectionController.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "game/ads/AdmobAdManager.h"
#include "game/menu/MenuController.h"
#include "game/shell/ProgressKeys.h"

namespace game {

std::int32_t PlayerSelectionController::currentPlayer = 0;

namespace {
void setActive(engine::SceneObject* object, bool active) {
  if (object) object->setActive(active);
}
}  // namespace

void PlayerSelectionController::bind(engine::Binder<PlayerSelectionController>& b) {
  b.field("_CarStats", &PlayerSelectionController::_CarStats)
      .field("players", &PlayerSelectionController::players)
      .field("Fillbar", &PlayerSelectionController::Fillbar)
      .staticField("currentPlayer", &PlayerSelectionController::currentPlayer)
      .field("PlayButton", &PlayerSelectionController::PlayButton)
      .field("CarPrice", &PlayerSelectionController::CarPrice)
      .field("CarPriceText", &PlayerSelectionController::CarPriceText)
      .field("nextarrow", &PlayerSelectionController::nextarrow)
      .field("prevarrow", &PlayerSelectionController::prevarrow)
      .field("CarPrefName", &PlayerSelectionController::CarPrefName)
      .field("BuyButton", &PlayerSelectionController::BuyButton)
      .field("rewardButton", &PlayerSelectionController::rewardButton)
      .field("LockButton", &PlayerSelectionController::LockButton)
      .field("tractorprice", &PlayerSelectionController::tractorprice)
      .field("NotEnoughMoneyPanel", &PlayerSelectionController::NotEnoughMoneyPanel)
      .field("internetPanel", &PlayerSelectionController::internetPanel)
      .property("lastOwnedShown",
                [](const PlayerSelectionController& c) { return engine::json(c.lastOwnedShown_); })
      .op("TurnOnPlayer", &PlayerSelectionController::TurnOnPlayer)
      .op("Next", &PlayerSelectionController::Next)
      .op("Prev", &PlayerSelectionController::Prev)
      .op("PurchaseTruck", &PlayerSelectionController::PurchaseTruck)
      .op("PurchaseTruckreaward", &PlayerSelectionController::PurchaseTruckreaward)
      .resetStatics([] { currentPlayer = 0; });
}

void PlayerSelectionController::onStart() {
  currentPlayer = 0;
  // With no CarPrefName entries TurnOnPlayer leaves the buttons alone, so this is what keeps Play
  // hidden in that case.
  setActive(PlayButton, false);
  for (auto* bus : players) setActive(bus, false);
  fillBars(0);
  // Written before TurnOnPlayer, which reads this key to choose between the Play and the Buy
  // buttons.
  if (!CarPrefName.empty()) engine().store().write(CarPrefName[0], 1);
  TurnOnPlayer(0);
}

// Images and values are paired by position and the shorter list sets the end: four images with
// three values fill three. A bus without statistics leaves the bars as they were.
void PlayerSelectionController::fillBars(int bus) {
  if (bus < 0 || static_cast<std::size_t>(bus) >= _CarStats.size()) return;
  const CarStats& stats = _CarStats[static_cast<std::size_t>(bus)];
  for (std::size_t i = 0; i < stats.CarStatsFillImg.size() && i < stats.Stats.size(); ++i) {
    if (stats.CarStatsFillImg[i]) stats.CarStatsFillImg[i]->setFillAmount(stats.Stats[i]);
    if (i < Fillbar.size() && Fillbar[i]) Fillbar[i]->Play();
  }
}

// Bus 0 is answered before the store is read. For the others only the value 1 counts, and an index
// with no key name, or a negative one, is not owned.
bool PlayerSelectionController::owned(int index) const {
  if (index == 0) return true;
  if (index < 0 || static_cast<std::size_t>(index) >= CarPrefName.size()) return false;
  return engine().store().read(CarPrefName[static_cast<std::size_t>(index)]) == 1;
}

// Buttons, arrows and price follow currentPlayer, while the model shown and the saved key follow
// index, so a caller sets currentPlayer to the same bus first.
void PlayerSelectionController::TurnOnPlayer(int index) {
  const auto browsing = static_cast<std::size_t>(currentPlayer);
  if (browsing < CarPrefName.size()) {
    // A value other than 0 or 1 leaves the buttons as they stand.
    const std::int32_t key = engine().store().read(CarPrefName[browsing]);
    if (key == 1) {
      setActive(PlayButton, true);
      setActive(BuyButton, false);
      setActive(rewardButton, false);
      setActive(LockButton, false);
      setActive(tractorprice, false);
    } else if (key == 0) {
      setActive(PlayButton, false);
      setActive(BuyButton, true);
      setActive(rewardButton, true);
      setActive(LockButton, true);
      setActive(tractorprice, true);
    }
  }
  for (std::size_t k = 0; k < players.size(); ++k) setActive(players[k], static_cast<int>(k) == index);

  // The last-bus test comes after this one and can override it: with a single bus, next is turned
  // on here and off again there, and neither arrow remains.
  if (currentPlayer == 0) {
    setActive(prevarrow, false);
    setActive(nextarrow, true);
  } else {
    setActive(prevarrow, true);
    setActive(nextarrow, true);
  }
  // The last bus of the table has nothing after it (index 3 of the shipped four).
  if (currentPlayer == lastBus()) setActive(nextarrow, false);
  if (CarPriceText && browsing < CarPrice.size()) CarPriceText->text = std::to_string(CarPrice[browsing]);
  engine().store().write(keys::CurrentPlayer, index);
  // An unowned bus leaves the earlier value: after owned 0 and 1 and unowned 2, it is still 1.
  if (owned(index)) lastOwnedShown_ = index;
}

int PlayerSelectionController::lastBus() const {
  // The size is made signed before 1 is taken off, and with an empty table Next returns at once.
  return static_cast<int>(engine().buses().size()) - 1;
}

void PlayerSelectionController::Next() {
  if (currentPlayer >= lastBus()) return;
  ++currentPlayer;
  fillBars(currentPlayer);
  TurnOnPlayer(currentPlayer);
}

void PlayerSelectionController::Prev() {
  if (currentPlayer <= 0) return;
  --currentPlayer;
  fillBars(currentPlayer);
  TurnOnPlayer(currentPlayer);
}

// Sets the same five objects as the owned branch of TurnOnPlayer, so a change to one belongs in
// the other as well.
void PlayerSelectionController::showOwned() {
  setActive(BuyButton, false);
  setActive(rewardButton, false);
  setActive(PlayButton, true);
  setActive(LockButton, false);
  setActive(tractorprice, false);
  // The bus on show is now owned: a level chosen next drives it.
  if (engine().store().read(keys::CurrentPlayer) == currentPlayer) lastOwnedShown_ = currentPlayer;
}

// A balance equal to the price is enough: 500 coins at a price of 500 leave 0, while 499 open the
// panel and nothing is written.
void PlayerSelectionController::PurchaseTruck() {
  const auto browsing = static_cast<std::size_t>(currentPlayer);
  if (browsing >= CarPrice.size() || browsing >= CarPrefName.size()) return;
  const std::int32_t balance = engine().store().read(keys::UserMoney);
  const std::int32_t price = CarPrice[browsing];
  if (balance < price) {
    setActive(NotEnoughMoneyPanel, true);
    return;
  }
  engine().store().write(keys::UserMoney, balance - price);
  engine().store().write(CarPrefName[browsing], 1);
  if (MenuController* menu = MenuController::Instance(engine())) menu->UpdateCoins();
  showOwned();
}

void PlayerSelectionController::PurchaseTruckreaward() {
  const auto browsing = static_cast<std::size_t>(currentPlayer);
  if (!engine().device().online()) {
    setActive(internetPanel, true);
    return;
  }
  if (AdmobAdManager::instance) AdmobAdManager::instance->ShowRewardedVideoAd();
  if (browsing < CarPrefName.size()) engine().store().write(CarPrefName[browsing], 1);
  showOwned();
}

void PlayerSelectionController::driveOwnedBus(engine::Engine& engine) {
  PlayerSelectionController* selection = nullptr;
  for (engine::Component* c : engine.components("PlayerSelectionController")) {
    selection = dynamic_cast<PlayerSelectionController*>(c);
    if (selection) break;
  }
  if (!selection) return;
  const std::int32_t saved = engine.store().read(keys::CurrentPlayer);
  if (selection->owned(saved)) return;
  // Still -1 if no owned bus has been shown, and bus 0 is owned by rule.
  const int instead = selection->lastOwnedShown_ < 0 ? 0 : selection->lastOwnedShown_;
  engine.store().write(keys::CurrentPlayer, instead);
  engine.log().info("PlayerSelectionController: bus " + std::to_string(saved) + " is not owned; bus " +
                    std::to_string(instead) + " is driven instead");
}

}  // namespace game
