#pragma once

#include <optional>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace game {

class RouteController;

// What the completion panel tells the player, beside the level controller of a route scene (on its
// object): the coins the level paid, counted up, or that a replay pays nothing; the checkpoints
// passed; the time from boarding to the end; and whether the completion opened another level. It
// only reads: the saved coins and unlock value as the level began and as the completion left them,
// the checkpoint counter and the level's own markers. Its texts sit in `results`, which it shows once
// they are filled, after the controller has opened `panel`.
class LevelResults : public engine::Component {
 public:
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* results = nullptr;
  engine::TextRef coins;
  engine::TextRef checkpoints;
  engine::TextRef time;
  engine::TextRef next;
  float countSeconds = 1.0f;  // game seconds the coins take to count up

  static void bind(engine::Binder<LevelResults>& b);

  void onStart() override;
  void onFrame() override;

 private:
  RouteController* controller() const;
  void fill(RouteController& level);
  void count();

  int moneyAtStart_ = 0;
  int unlockAtStart_ = 0;
  double startedAt_ = 0;
  std::optional<double> boardedAt_;
  std::optional<double> shownAt_;
  int paid_ = 0;
  bool firstTime_ = false;
};

}  // namespace game
