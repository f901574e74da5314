// The mixer and the scene's sounds without a sound device: samples are mixed by hand and their
// levels read back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"
#include "window/audio/AudioMixer.h"
#include "window/audio/SceneAudio.h"

namespace window {
namespace {

constexpr int kRate = 8000;

double rms(const std::vector<float>& samples, std::size_t from = 0) {
  double sum = 0;
  for (std::size_t i = from; i < samples.size(); ++i) sum += samples[i] * samples[i];
  return samples.size() > from ? std::sqrt(sum / static_cast<double>(samples.size() - from)) : 0.0;
}

std::vector<float> mixed(AudioMixer& mixer, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames), 99.0f);
  mixer.mix(out.data(), frames);
  return out;
}

SoundCue cue(std::string clip, bool loop = false, bool playing = true, float gain = 1.0f) {
  return {"Sounds/" + clip, clip, loop, playing, 1, gain, 1.0f};
}

TEST(WindowAudioTest, EveryClipOfTheScenesIsMadeAndStaysWithinFullScale) {
  const SoundClips clips(kRate);
  for (const char* name : {"menu_music", "button_click", "horn", "horn_high", "checkpoint", "checkpoint_bell",
                           "checkpoint_chime", "engine_hum"}) {
    SCOPED_TRACE(name);
    const std::vector<float>* samples = clips.find(name);
    ASSERT_TRUE(samples);
    ASSERT_FALSE(samples->empty());
    float peak = 0;
    for (float s : *samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LT(peak, 1.0f);
  }
  EXPECT_EQ(clips.find("no such clip"), nullptr);
}

TEST(WindowAudioTest, LoopingClipsJoinUpWithoutAStep) {
  const SoundClips clips(kRate);
  for (const char* name : {"menu_music", "horn", "horn_high", "engine_hum"}) {
    SCOPED_TRACE(name);
    const std::vector<float>& s = *clips.find(name);
    // From the last sample back to the first is no bigger a jump than the clip's steps elsewhere.
    float widest = 0;
    for (std::size_t i = 1; i < s.size(); ++i) widest = std::max(widest, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), widest * 1.01f);
  }
}

// What a buffer holds after the cues are set, for sources in various states: silence wherever the
// scene says the sound is not heard.
TEST(WindowAudioTest, ABufferSoundsOnlyForPlayingSourcesAboveZeroVolume) {
  struct Case {
    const char* name;
    std::vector<SoundCue> cues;
    bool heard;
  };
  const std::vector<Case> cases = {
      {"a looping horn that plays", {cue("horn", true)}, true},
      {"a source that does not play (disabled, paused or never started)", {cue("horn", true, false)}, false},
      {"the game's volume at 0", {cue("horn", true, true, 0.0f)}, false},
      {"a clip the game has no sound for", {cue("no such clip", true)}, false},
      {"no sources at all", {}, false},
      {"a silent source beside a playing one", {cue("horn", true, false), cue("engine_hum", true)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioMixer mixer(kRate);
    mixer.setCues(c.cues);
    mixed(mixer, 512);  // past the first buffer's fade in
    const std::vector<float> out = mixed(mixer, 2048);
    if (c.heard) {
      EXPECT_GT(rms(out), 0.05);
    } else {
      EXPECT_EQ(rms(out), 0.0);
    }
    for (float s : out) ASSERT_LE(std::abs(s), 1.0f);
  }
}

TEST(WindowAudioTest, LevelFollowsTheGainAndLoudVoicesAreClampedToFullScale) {
  AudioMixer mixer(kRate);
  mixer.setCues({cue("horn", true, true, 0.25f)});
  mixed(mixer, 512);
  const double quiet = rms(mixed(mixer, 4000));
  mixer.setCues({cue("horn", true, true, 1.0f)});
  mixed(mixer, 512);
  const double loud = rms(mixed(mixer, 4000));
  EXPECT_NEAR(loud / quiet, 4.0, 0.2);

  mixer.setCues({{"a", "horn", true, true, 1, 4.0f, 1.0f}, {"b", "horn", true, true, 1, 4.0f, 1.0f}});
  mixed(mixer, 512);
  for (float s : mixed(mixer, 2000)) ASSERT_LE(std::abs(s), 1.0f);
}

TEST(WindowAudioTest, AOneShotEndsAndStartsAgainWhenPlayedAgain) {
  AudioMixer mixer(kRate);
  SoundCue click = cue("button_click");
  mixer.setCues({click});
  const auto length = mixer.clips().find("button_click")->size();
  const std::vector<float> first = mixed(mixer, static_cast<int>(length) + 400);
  EXPECT_GT(rms(std::vector<float>(first.begin(), first.begin() + static_cast<long>(length))), 0.01);
  EXPECT_EQ(rms(first, length + 1), 0.0) << "a one-shot does not loop";
  // The same play count: still over; one more play: from the start again.
  mixer.setCues({click});
  EXPECT_EQ(rms(mixed(mixer, 400)), 0.0);
  ++click.playCount;
  mixer.setCues({click});
  EXPECT_GT(rms(mixed(mixer, static_cast<int>(length))), 0.01);
}

TEST(WindowAudioTest, AStoppedOrVanishedSourceFadesOutOverOneBuffer) {
  for (const bool vanish : {false, true}) {
    SCOPED_TRACE(vanish ? "its object went away" : "it was paused");
    AudioMixer mixer(kRate);
    mixer.setCues({cue("horn", true)});
    mixed(mixer, 512);
    mixer.setCues(vanish ? std::vector<SoundCue>{} : std::vector<SoundCue>{cue("horn", true, false)});
    const std::vector<float> fade = mixed(mixer, 512);
    // Falling, not cut: sound in the buffer's first part, close to nothing at its end.
    EXPECT_GT(rms(std::vector<float>(fade.begin(), fade.begin() + 128)), 0.05);
    EXPECT_LT(std::abs(fade.back()), 0.02);
    EXPECT_EQ(rms(mixed(mixer, 512)), 0.0);
  }
}

TEST(WindowAudioTest, ANegativeOrZeroFrameCountWritesNothing) {
  AudioMixer mixer(kRate);
  mixer.setCues({cue("horn", true)});
  float guard = 5.0f;
  mixer.mix(&guard, 0);
  mixer.mix(&guard, -3);
  EXPECT_EQ(guard, 5.0f);
}

// The scene's sounds as the mixer sees them.
constexpr const char* kLevel = R"({
  "name": "Level",
  "objects": [
    {"name": "Sounds", "children": [
      {"name": "Music", "sound": {"clip": "menu_music", "loop": true, "volume": 0.5}},
      {"name": "Horn", "active": false, "sound": {"clip": "horn", "loop": true, "playOnAwake": true}},
      {"name": "Horn1", "sound": {"clip": "horn_high", "loop": true, "playOnAwake": true, "enabled": false}}]},
    {"name": "Bus", "vehicle": {"maxEngineSoundVolume": 0.8}, "body": {"shape": "box", "size": [2.5, 3, 11]}}
  ]
})";

class SceneAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::WorldSetup setup;
    setup.scenes = std::vector<engine::SceneInfo>{{"Level", "Level.json"}};
    setup.sceneFiles = {{"Level", kLevel}};
    setup.startAtOnce = true;
    world_ = std::make_unique<testworld::TestWorld>(std::move(setup));
    world_->frames(1);
  }
  // A copy: the cues are a temporary of the call.
  static std::optional<SoundCue> find(const std::vector<SoundCue>& cues, const std::string& key) {
    for (const SoundCue& c : cues) {
      if (c.key == key) return c;
    }
    return std::nullopt;
  }

  std::unique_ptr<testworld::TestWorld> world_;
  SceneAudio audio_;
};

TEST_F(SceneAudioTest, SourcesCarryTheirStateAtTheGamesVolume) {
  engine::SoundSource& music = *world_->object("Sounds/Music").sound;
  music.play();
  world_->engine().masterVolume = 0.5f;
  std::vector<SoundCue> cues = audio_.cues(world_->engine());
  const std::optional<SoundCue> m = find(cues, "Sounds/Music");
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->playing);
  EXPECT_FLOAT_EQ(m->gain, 0.25f);
  EXPECT_FALSE(find(cues, "Sounds/Horn")) << "an inactive object sounds nothing";

  // The music switch pauses the source; a disabled source is silent as well.
  music.pause();
  EXPECT_FALSE(find(audio_.cues(world_->engine()), "Sounds/Music")->playing);
  music.play();
  music.setEnabled(false);
  EXPECT_FALSE(find(audio_.cues(world_->engine()), "Sounds/Music")->playing);
}

TEST_F(SceneAudioTest, APlayOnAwakeSourceStartsEachTimeItsObjectBecomesActive) {
  engine::SceneObject& horn = world_->object("Sounds/Horn");
  audio_.cues(world_->engine());
  EXPECT_EQ(horn.sound->playCount(), 0);
  horn.setActive(true);
  const std::optional<SoundCue> c = find(audio_.cues(world_->engine()), "Sounds/Horn");
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->playing);
  EXPECT_EQ(horn.sound->playCount(), 1);
  audio_.cues(world_->engine());
  EXPECT_EQ(horn.sound->playCount(), 1) << "once per awakening, not once per frame";
  horn.setActive(false);
  audio_.cues(world_->engine());
  horn.setActive(true);
  audio_.cues(world_->engine());
  EXPECT_EQ(horn.sound->playCount(), 2);
}

// A horn of the level: silent from the start, sounding while the game keeps it enabled.
TEST_F(SceneAudioTest, APlayOnAwakeSourceSoundsWhileItIsEnabled) {
  engine::SoundSource& horn = *world_->object("Sounds/Horn1").sound;
  EXPECT_FALSE(horn.enabled()) << "scene data starts it disabled";
  EXPECT_FALSE(find(audio_.cues(world_->engine()), "Sounds/Horn1")->playing);
  horn.setEnabled(true);
  EXPECT_TRUE(find(audio_.cues(world_->engine()), "Sounds/Horn1")->playing);
  horn.setEnabled(false);
  EXPECT_FALSE(find(audio_.cues(world_->engine()), "Sounds/Horn1")->playing);
  audio_.cues(world_->engine());
  horn.setEnabled(true);
  EXPECT_TRUE(find(audio_.cues(world_->engine()), "Sounds/Horn1")->playing);
  EXPECT_EQ(horn.playCount(), 2);
}

TEST_F(SceneAudioTest, TheEngineHumRisesWithTheVehiclesEngineLoad) {
  engine::SceneObject& bus = world_->object("Bus");
  const SoundCue idle = *find(audio_.cues(world_->engine()), "Bus#engine");
  bus.vehicle->engineLoad = 1.0f;
  const SoundCue fast = *find(audio_.cues(world_->engine()), "Bus#engine");
  EXPECT_EQ(idle.clip, "engine_hum");
  EXPECT_TRUE(idle.playing && idle.loop);
  EXPECT_GT(idle.gain, 0.0f);
  EXPECT_GT(fast.gain, idle.gain);
  EXPECT_GT(fast.pitch, idle.pitch * 2);
  EXPECT_FLOAT_EQ(fast.gain, 0.8f);
  world_->engine().masterVolume = 0.0f;
  EXPECT_EQ(find(audio_.cues(world_->engine()), "Bus#engine")->gain, 0.0f);
  bus.vehicle->maxEngineSoundVolume = 0.0f;
  EXPECT_FALSE(find(audio_.cues(world_->engine()), "Bus#engine"));
}

}  // namespace
}  // namespace window

namespace window {
namespace {

// With no sound to be had the window opens all the same and says why; with SDL's device that plays
// nothing, the mixer is fed from the device's thread.
TEST(WindowAudioDeviceTest, TheGamePlaysOnSilentWithoutASoundDevice) {
  struct Case {
    const char* driver;
    bool sound;
  };
  for (const Case& c : {Case{"none", false}, Case{"dummy", true}}) {
    SCOPED_TRACE(c.driver);
    ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    PlatformOptions options;
    options.offscreen = true;
    options.audio = true;
    options.width = 64;
    options.height = 64;
    std::string problem;
    std::unique_ptr<GameWindow> window = GameWindow::open(options, problem);
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(window) << problem;
    EXPECT_EQ(window->audioProblem().empty(), c.sound) << window->audioProblem();
  }
}

}  // namespace
}  // namespace window
