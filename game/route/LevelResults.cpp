#include "game/route/LevelResults.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "game/route/RouteController.h"
#include "game/shell/ProgressKeys.h"

namespace game {

namespace {

// The checkpoint markers of a level: every object under it with a checkpoint's tag, passed or not.
int markersUnder(const engine::SceneObject& object) {
  int n = object.tag == "Check" || object.tag == "Check1" || object.tag == "Check2" ? 1 : 0;
  for (const auto& child : object.children()) n += markersUnder(*child);
  return n;
}

void setText(engine::TextRef& ref, const std::string& words) {
  if (ref) ref->text = words;
}

// The lines' words: the coins paid (counted up to `shown` so far), the checkpoints passed of those
// the level has, the seconds, and the unlock value before and after, of a route of `levels` levels
// of which `played` was played.
std::string coinsText(int paid, int shown, bool firstTime) {
  if (!firstTime && paid == 0) return "Replay: no coins";
  return fmt::format("{:+d}", shown);
}

std::string checkpointsText(int passed, int markers) {
  if (markers <= 0) return fmt::format("Checkpoints: {}", passed);
  return fmt::format("Checkpoints: {} of {}", passed, markers);
}

std::string timeText(double seconds) {
  const long whole = std::max(0L, std::lround(std::floor(seconds)));
  return fmt::format("Time: {}:{:02d}", whole / 60, whole % 60);
}

std::string nextText(int unlockBefore, int unlockAfter, int played, int levels) {
  if (unlockAfter == unlockBefore) {
    if (played + 1 < levels) return fmt::format("Level {} was open already", played + 2);
    return "That was the last level";
  }
  // The unlock value is the highest open level's index.
  if (unlockAfter < levels) return fmt::format("Level {} is now open", unlockAfter + 1);
  return "Every level of the route done";
}

}  // namespace

void LevelResults::bind(engine::Binder<LevelResults>& b) {
  using C = LevelResults;
  b.field("panel", &C::panel)
      .field("results", &C::results)
      .field("coins", &C::coins)
      .field("checkpoints", &C::checkpoints)
      .field("time", &C::time)
      .field("next", &C::next)
      .field("countSeconds", &C::countSeconds);
}

RouteController* LevelResults::controller() const {
  return object().getComponent<RouteController>();
}

void LevelResults::onStart() {
  const engine::ProgressStore& store = engine().store();
  moneyAtStart_ = store.read(keys::UserMoney);
  if (const RouteController* level = controller()) unlockAtStart_ = store.read(level->mode().unlockKey);
  startedAt_ = engine().clock().gameTime();
}

void LevelResults::onFrame() {
  RouteController* level = controller();
  if (!level) return;
  const double now = engine().clock().gameTime();
  // The time counts from the moment the driver sits in the bus.
  if (!boardedAt_ && level->Driver && level->Driver->activeInHierarchy()) boardedAt_ = now;
  if (!shownAt_ && panel && panel->activeInHierarchy()) fill(*level);
  if (shownAt_) count();
}

void LevelResults::fill(RouteController& level) {
  const engine::ProgressStore& store = engine().store();
  const double now = engine().clock().gameTime();
  shownAt_ = now;
  const int unlockAfter = store.read(level.mode().unlockKey);
  // The completion pays only as it opens the next level; a replay leaves both alone.
  firstTime_ = unlockAfter != unlockAtStart_;
  paid_ = store.read(keys::UserMoney) - moneyAtStart_;
  const int perCheckpoint = 1 + level.N;
  const int counted = store.read(keys::checkp);
  const int passed = perCheckpoint > 0 ? counted / perCheckpoint : counted;
  const engine::SceneObject* played = level.levelObject(level.levels);
  setText(checkpoints, checkpointsText(passed, played ? markersUnder(*played) : 0));
  setText(time, timeText(now - boardedAt_.value_or(startedAt_)));
  setText(next,
          nextText(unlockAtStart_, unlockAfter, level.levelindex, static_cast<int>(level.levels.size())));
  count();
  if (results) results->setActive(true);
}

void LevelResults::count() {
  // Fast at first, slowing into the sum: the eye catches the last figures.
  const double t =
      countSeconds > 0 ? std::clamp((engine().clock().gameTime() - *shownAt_) / countSeconds, 0.0, 1.0) : 1.0;
  const double eased = 1 - std::pow(1 - t, 3);
  setText(coins, coinsText(paid_, static_cast<int>(std::lround(paid_ * eased)), firstTime_));
}

}  // namespace game
