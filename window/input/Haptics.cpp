/*
 * Finds cues by comparing this frame with the last. cues() walks both scene roots, collecting
 * fresh play counts and speeds while walk() compares them with the stored ones, then stores the
 * fresh maps for the next call. It must run once a frame: a longer gap would make ordinary braking
 * add up to a knock.
 */
#include "window/input/Haptics.h"

#include <cmath>
#include <utility>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace window {

namespace {

// The completion panels of the route scenes, by their name.
constexpr const char* kCompletion = "CompletePanel";

}  // namespace

// Skipping an inactive object skips its whole subtree, whose paths then drop out of the maps. When
// it returns, its first frame only sets a new baseline and gives no cue.
void Haptics::walk(engine::SceneObject& object, std::vector<int>& out, std::map<std::string, int>& plays,
                   std::map<std::string, float>& speeds) {
  if (!object.activeInHierarchy() || object.destroyed()) return;
  if (object.sound && object.sound->clip.starts_with("checkpoint")) {
    const std::string path = object.path();
    auto it = plays_.find(path);
    if (it != plays_.end() && object.sound->playCount() > it->second) out.push_back(kCheckpointMs);
    plays[path] = object.sound->playCount();
  }
  if (object.vehicle && object.body && object.body->constraints != engine::BodyConstraints::FreezeAll) {
    const std::string path = object.path();
    const float speed = object.vehicle->speed;
    auto it = speeds_.find(path);
    // A speed going from 8.0 to 6.8 differs by 1.2 and gives a bump; 8.0 to 7.9 does not.
    if (it != speeds_.end() && std::isfinite(speed) && std::abs(speed - it->second) >= kBump)
      out.push_back(kBumpMs);
    speeds[path] = speed;
  }
  for (const auto& child : object.children()) walk(*child, out, plays, speeds);
}

std::vector<int> Haptics::cues(engine::Engine& engine) {
  std::vector<int> out;
  std::map<std::string, int> plays;
  std::map<std::string, float> speeds;
  bool completed = false;
  for (engine::SceneObject* root : {&engine.scenes().sceneRoot(), &engine.scenes().keptRoot()}) {
    for (const auto& child : root->children()) walk(*child, out, plays, speeds);
  }
  if (engine::SceneObject* canvas = engine.scenes().findObject("Canvas")) {
    for (const auto& child : canvas->children()) {
      if (child->name() == kCompletion && child->activeInHierarchy()) completed = true;
    }
  }
  // Only the change from hidden to shown counts, so a panel that stays up vibrates once.
  if (completed && !completed_) out.push_back(kCoinsMs);
  completed_ = completed;
  plays_ = std::move(plays);
  speeds_ = std::move(speeds);
  // A rewarded ad shows its reward earned; it pays as it closes.
  const engine::OverlaySurface* ad = engine.screenOverlay().fullScreen();
  const bool earned = ad && ad->caption.starts_with("Reward earned");
  // Tested before the flag is updated: with the ad gone, the next line clears it, so the reward is
  // felt once.
  if (rewardEarned_ && !ad) out.push_back(kRewardMs);
  if (ad || !earned) rewardEarned_ = earned;
  return out;
}

}  // namespace window
