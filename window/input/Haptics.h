#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace window {

// Short vibrations where the device offers them, at what a player should feel: a bump (the bus's
// speed jumping in one frame, as only a knock does), a checkpoint (its sound starting), the coins at a
// level's completion (its panel coming up), and a rewarded unlock (a rewarded ad closed once its reward
// was earned). Read from the engine once a frame, each as the milliseconds to vibrate.
class Haptics {
 public:
  // m/s of speed gained or lost in one frame that is a knock: braking hard loses a tenth of that.
  static constexpr float kBump = 1.0f;
  static constexpr int kBumpMs = 40, kCheckpointMs = 60, kCoinsMs = 120, kRewardMs = 200;

  std::vector<int> cues(engine::Engine& engine);

 private:
  void walk(engine::SceneObject& object, std::vector<int>& out, std::map<std::string, int>& plays,
            std::map<std::string, float>& speeds);

  std::map<std::string, int> plays_;     // the checkpoint sounds' play counts, by path
  std::map<std::string, float> speeds_;  // the driven buses' speeds last frame, by path
  bool completed_ = false;
  bool rewardEarned_ = false;
};

}  // namespace window
