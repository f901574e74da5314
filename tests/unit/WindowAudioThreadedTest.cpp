// The mixer as the window runs it: the audio thread mixing while the main thread hands over cues.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "window/audio/AudioMixer.h"

namespace window {
namespace {

// Keys come and go every frame (traffic spawning and leaving, one-shots restarting) while buffers
// are mixed on another thread: what comes out stays finite and under the ceiling, and the last cues
// handed over are the ones heard.
TEST(WindowAudioThreadedTest, CuesHandedOverWhileTheAudioThreadMixesAreHeard) {
  AudioMixer mixer(8000);
  std::atomic<bool> stop{false};
  std::atomic<bool> bad{false};
  std::thread audio([&] {
    std::vector<float> buffer(2 * 256);
    while (!stop.load()) {
      mixer.mix(buffer.data(), 256);
      for (float s : buffer) {
        if (!std::isfinite(s) || std::abs(s) > AudioMixer::kCeiling + 1e-4f) bad = true;
      }
    }
  });
  const char* clips[] = {"horn", "traffic_car", "button_click", "engine_hum", "splash"};
  for (int frame = 0; frame < 1500; ++frame) {
    std::vector<SoundCue> cues;
    for (int k = 0; k < 20; ++k) {
      const int id = (frame / 7 + k * 3) % 90;  // a moving window of keys
      cues.push_back({"Key" + std::to_string(id), clips[id % 5], id % 2 == 0, true, frame / 30, 1.5f, 1.0f,
                      static_cast<float>(id % 3 - 1)});
    }
    mixer.setCues(cues);
  }
  mixer.setCues({{"Last", "horn", true, true, 1, 1.0f, 1.0f}});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  audio.join();
  EXPECT_FALSE(bad.load());
  std::vector<float> buffer(2 * 2048);
  mixer.mix(buffer.data(), 2048);
  double sum = 0;
  for (float s : buffer) sum += s * s;
  EXPECT_GT(std::sqrt(sum / static_cast<double>(buffer.size())), 0.1);
}

// Clips made on their own thread while the window opens: once they are there, the next frame's cues
// sound.
TEST(WindowAudioThreadedTest, ClipsMadeAsideAreHeardOnceMade) {
  AudioMixer mixer(8000, AudioMixer::Making::Aside);
  const std::vector<SoundCue> cues = {{"Horn", "horn", true, true, 1, 1.0f, 1.0f}};
  std::vector<float> buffer(2 * 512);
  mixer.setCues(cues);
  for (int i = 0; i < 500 && !mixer.ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(mixer.ready());
  mixer.setCues(cues);
  mixer.mix(buffer.data(), 512);
  mixer.mix(buffer.data(), 512);
  double sum = 0;
  for (float s : buffer) sum += s * s;
  EXPECT_GT(std::sqrt(sum / static_cast<double>(buffer.size())), 0.1);
}

}  // namespace
}  // namespace window
