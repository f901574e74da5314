#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/FillTween.h"
#include "game/menu/CarStats.h"

namespace engine {
class Engine;
}

namespace game {

// The bus-selection panel: browse the buses, see price, lock state and statistics, buy one with
// coins or unlock it with a rewarded video. How many buses there are is the engine's bus table's
// count; the scene's per-bus arrays follow the table. Every bus shown is written as "CurrentPlayer"; what a
// level drives is made an owned bus by driveOwnedBus when the level is chosen.
class PlayerSelectionController : public engine::Component {
 public:
  static std::int32_t currentPlayer;

  std::vector<CarStats> _CarStats;
  std::vector<engine::SceneObject*> players;
  std::vector<engine::FillTween*> Fillbar;
  engine::SceneObject* PlayButton = nullptr;
  std::vector<std::int32_t> CarPrice;
  engine::TextRef CarPriceText;
  engine::SceneObject* nextarrow = nullptr;
  engine::SceneObject* prevarrow = nullptr;
  std::vector<std::string> CarPrefName;
  engine::SceneObject* BuyButton = nullptr;
  engine::SceneObject* rewardButton = nullptr;
  engine::SceneObject* LockButton = nullptr;
  engine::SceneObject* tractorprice = nullptr;
  engine::SceneObject* NotEnoughMoneyPanel = nullptr;
  engine::SceneObject* internetPanel = nullptr;

  static void bind(engine::Binder<PlayerSelectionController>& b);

  void onStart() override;

  void TurnOnPlayer(int index);
  void Next();
  void Prev();
  void PurchaseTruck();
  void PurchaseTruckreaward();

  // Whether bus `index` is owned: bus 0 always is, even before its key is first written.
  bool owned(int index) const;
  // Before a level (or the test drive) starts: when "CurrentPlayer" names a bus that is not owned, the
  // last owned bus shown in this visit is written instead (bus 0 when none was). Finds the scene's
  // controller; without one nothing is known of ownership and the key stays.
  static void driveOwnedBus(engine::Engine& engine);

 private:
  // The index of the bus table's last bus; -1 with no table.
  int lastBus() const;
  void fillBars(int bus);
  void showOwned();
  int lastOwnedShown_ = -1;
};

}  // namespace game
