// The mixer, the clips and the scene's sounds without a sound device: samples are mixed by hand and
// their levels read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "game/shell/SceneList.h"
#include "game/shell/SoundController.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"
#include "window/audio/AudioMixer.h"
#include "window/audio/ClipBuilder.h"
#include "window/audio/MenuMusic.h"
#include "window/audio/SceneAudio.h"

namespace window {
namespace {

constexpr int kRate = 8000;

double rms(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, samples.size());
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// One channel of an interleaved stereo buffer.
std::vector<float> channel(const std::vector<float>& stereo, int which) {
  std::vector<float> out;
  for (std::size_t i = static_cast<std::size_t>(which); i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

std::vector<float> mixed(AudioMixer& mixer, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
  mixer.mix(out.data(), frames);
  return out;
}

float peakOf(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

SoundCue cue(std::string clip, bool loop = false, bool playing = true, float gain = 1.0f) {
  return {"Sounds/" + clip, clip, loop, playing, 1, gain, 1.0f};
}

const std::vector<std::string> kLoops = {
    "menu_music",  "horn",          "horn_high",       "engine_hum",     "engine_load",  "traffic_car",
    "traffic_van", "traffic_truck", "traffic_tractor", "surface_gravel", "surface_dirt", "surface_snow",
    "surface_mud", "surface_water", "ambient_birds",   "ambient_wind"};

// Every clip a sound source of the shipped scenes and prefabs names, and those traffic cars carry.
std::set<std::string> clipsTheGameNames() {
  std::set<std::string> out = {"traffic_car", "traffic_van", "traffic_truck", "traffic_tractor"};
  const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      if (auto s = j.find("sound"); s != j.end() && s->is_object() && s->contains("clip")) {
        out.insert((*s)["clip"].get<std::string>());
      }
      for (const auto& [key, value] : j.items()) walk(value);
    } else if (j.is_array()) {
      for (const auto& value : j) walk(value);
    }
  };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(BUSGAME_SOURCE_DIR "/scenes")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    walk(nlohmann::json::parse(in));
  }
  return out;
}

TEST(WindowAudioTest, EveryClipIsMadeShortOfFullScaleAndAllButTheMusicUnderTwoSeconds) {
  const SoundClips clips(kRate);
  std::set<std::string> wanted = clipsTheGameNames();
  for (const std::string& name : clips.names()) wanted.insert(name);
  for (const std::string& name : wanted) {
    SCOPED_TRACE(name);
    const std::vector<float>* samples = clips.find(name);
    ASSERT_TRUE(samples) << "a sound source names a clip that is never made";
    ASSERT_FALSE(samples->empty());
    EXPECT_GT(peakOf(*samples), 0.3f);
    EXPECT_LT(peakOf(*samples), 1.0f);
    for (float s : *samples) ASSERT_TRUE(std::isfinite(s));
    const double seconds = static_cast<double>(samples->size()) / kRate;
    if (name == "menu_music") {
      EXPECT_EQ(seconds, MenuMusic::kSeconds);
    } else {
      EXPECT_LT(seconds, 2.0);
    }
  }
  EXPECT_EQ(clips.find("no such clip"), nullptr);
}

// A seam shows as a click (a burst of the highest frequencies where the end meets the start) or as a
// step in the level the waveform swings about. Both are measured across the join and held to the
// roughest the clip is anywhere else, at every position: a periodic clip has the join's twin
// somewhere inside it, a noisy one its own rough moments.
struct Seam {
  double click;  // the join's high-frequency energy over the most of any other window
  double step;   // the change of mean level across the join over the most across any other point
};

Seam seamOf(const std::vector<float>& s, int rate) {
  const auto n = static_cast<std::ptrdiff_t>(s.size());
  auto at = [&](std::ptrdiff_t i) {
    return static_cast<double>(s[static_cast<std::size_t>(((i % n) + n) % n)]);
  };
  // Sums from the start of the second differences' squares and of the samples, wrapped round, so
  // that any window's total is one subtraction.
  std::vector<double> rough(static_cast<std::size_t>(n) + 1, 0.0),
      level(static_cast<std::size_t>(n) + 1, 0.0);
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const double d = at(i + 1) - 2 * at(i) + at(i - 1);
    rough[static_cast<std::size_t>(i) + 1] = rough[static_cast<std::size_t>(i)] + d * d;
    level[static_cast<std::size_t>(i) + 1] = level[static_cast<std::size_t>(i)] + at(i);
  }
  auto sum = [&](const std::vector<double>& prefix, std::ptrdiff_t from, std::ptrdiff_t count) {
    from = ((from % n) + n) % n;
    const std::ptrdiff_t to = from + count;
    if (to <= n) return prefix[static_cast<std::size_t>(to)] - prefix[static_cast<std::size_t>(from)];
    return prefix[static_cast<std::size_t>(n)] - prefix[static_cast<std::size_t>(from)] +
           prefix[static_cast<std::size_t>(to - n)];
  };
  const std::ptrdiff_t w = 32, m = rate / 100;  // the click's window; 10 ms means
  double roughest = 1e-12, widest = 1e-9;
  for (std::ptrdiff_t c = w; c + w <= n; ++c) roughest = std::max(roughest, sum(rough, c - w / 2, w));
  for (std::ptrdiff_t c = m; c + m <= n; ++c) {
    widest = std::max(widest, std::abs(sum(level, c, m) - sum(level, c - m, m)) / static_cast<double>(m));
  }
  return {sum(rough, -w / 2, w) / roughest,
          std::abs(sum(level, 0, m) - sum(level, -m, m)) / static_cast<double>(m) / widest};
}

TEST(WindowAudioTest, LoopingClipsJoinEndToStartWithoutAClickOrAStep) {
  for (int rate : {8000, 48000}) {
    const SoundClips clips(rate);
    for (const std::string& name : kLoops) {
      SCOPED_TRACE(name + " at " + std::to_string(rate));
      const Seam seam = seamOf(*clips.find(name), rate);
      EXPECT_LT(seam.click, 1.25);
      EXPECT_LT(seam.step, 1.25);
    }
  }
}

// The check itself finds a seam where there is one: a tone cut off mid-period, and a tone drifting
// in level, which jumps back at the join; and a fold mends a cut noise.
TEST(WindowAudioTest, TheSeamCheckFindsACutToneAndAStepInLevel) {
  const int rate = 8000;
  const ClipBuilder::Wave sine{{1, 1.0}};
  ClipBuilder cut(rate, 0.5, ClipBuilder::Ends::Wrap);
  cut.hold(101.3, 0.5, sine);
  EXPECT_GT(seamOf(cut.take(), rate).click, 1.25);
  ClipBuilder whole(rate, 0.5, ClipBuilder::Ends::Wrap);
  whole.hold(100, 0.5, sine);
  std::vector<float> s = whole.take();
  EXPECT_LT(seamOf(s, rate).click, 1.25);
  EXPECT_LT(seamOf(s, rate).step, 1.25);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] += 0.3f * static_cast<float>(i) / static_cast<float>(s.size());
  EXPECT_GT(seamOf(s, rate).step, 1.25);
  // A slow wander (low-passed noise) cut at its end jumps; folded, it joins.
  for (const auto ends : {ClipBuilder::Ends::Open, ClipBuilder::Ends::Fold}) {
    ClipBuilder b(rate, 0.5, ends, 0.1);
    ClipBuilder::Noise noise(7);
    ClipBuilder::Filter slow = ClipBuilder::Filter::lowPass(rate, 4);
    for (std::size_t i = 0; i < b.buffered(); ++i) b[i] = static_cast<float>(slow(noise.white()));
    const Seam seam = seamOf(b.take(), rate);
    EXPECT_EQ(seam.step < 1.25 && seam.click < 1.25, ends == ClipBuilder::Ends::Fold);
  }
}

// The music's loop is a whole number of beats to the sample: played round twice, its beats fall on
// the same samples as they did the first time.
TEST(WindowAudioTest, TheMusicLoopsOnTheSampleAtTheCommonRates) {
  for (int rate : {8000, 22050, 44100, 48000}) {
    SCOPED_TRACE(rate);
    const std::size_t frames = static_cast<std::size_t>(MenuMusic::kSeconds * rate);
    const std::size_t beat = static_cast<std::size_t>(MenuMusic::kBeat * rate);
    EXPECT_EQ(MenuMusic::make(rate).size(), frames);
    EXPECT_EQ(frames % beat, 0u);
    EXPECT_EQ(static_cast<double>(beat), MenuMusic::kBeat * rate);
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

TEST(WindowAudioTest, LevelFollowsTheGain) {
  AudioMixer mixer(kRate);
  mixer.setCues({cue("horn", true, true, 0.25f)});
  mixed(mixer, 512);
  const double quiet = rms(mixed(mixer, 4000));
  mixer.setCues({cue("horn", true, true, 1.0f)});
  mixed(mixer, 512);
  const double loud = rms(mixed(mixer, 4000));
  EXPECT_NEAR(loud / quiet, 4.0, 0.2);
}

// Many loud voices at once (a horn held through traffic, the engine flat out, a splash): the sum is
// pulled under the ceiling by the limiter, not clipped flat, and still loud.
TEST(WindowAudioTest, ManyLoudVoicesStayUnderFullScaleWithoutClipping) {
  AudioMixer mixer(kRate);
  std::vector<SoundCue> cues;
  const std::vector<std::string> clips = {"horn",           "horn_high", "engine_load", "traffic_truck",
                                          "surface_gravel", "splash",    "menu_music",  "traffic_tractor"};
  for (int i = 0; i < 40; ++i) {
    SoundCue c =
        cue(clips[static_cast<std::size_t>(i) % clips.size()], true, true, 2.0f + static_cast<float>(i % 3));
    c.key += std::to_string(i);
    c.pan = static_cast<float>(i % 5 - 2) / 2.0f;
    cues.push_back(c);
  }
  mixer.setCues(cues);
  mixed(mixer, 512);
  std::vector<float> out;
  for (int k = 0; k < 8; ++k) {
    const std::vector<float> part = mixed(mixer, 1000);
    out.insert(out.end(), part.begin(), part.end());
  }
  EXPECT_LE(peakOf(out), AudioMixer::kCeiling + 1e-4f);
  EXPECT_GT(rms(out), 0.2);
  // Clipped flat, runs of samples would sit at the ceiling.
  int flat = 0;
  for (std::size_t i = 2; i < out.size(); i += 2) {
    flat += std::abs(out[i]) > AudioMixer::kCeiling - 1e-4f && out[i] == out[i - 2];
  }
  EXPECT_LT(flat, 4);
}

TEST(WindowAudioTest, APannedVoiceSoundsOnItsSide) {
  struct Case {
    float pan;
    double leftOverRight;  // at least, or (below 1) at most
  };
  for (const Case& c : {Case{-1.0f, 50}, Case{-0.5f, 2}, Case{0.0f, 1}, Case{0.5f, 0.5}, Case{1.0f, 0.02}}) {
    SCOPED_TRACE(c.pan);
    AudioMixer mixer(kRate);
    SoundCue horn = cue("horn", true);
    horn.pan = c.pan;
    mixer.setCues({horn});
    mixed(mixer, 512);
    const std::vector<float> out = mixed(mixer, 4000);
    const double left = rms(channel(out, 0)), right = rms(channel(out, 1));
    if (c.leftOverRight > 1) {
      EXPECT_GT(left, right * c.leftOverRight);
    } else if (c.leftOverRight < 1) {
      EXPECT_LT(left, right * c.leftOverRight + 1e-9);
    } else {
      EXPECT_NEAR(left, right, 1e-6);
    }
  }
}

TEST(WindowAudioTest, AOneShotEndsAndStartsAgainWhenPlayedAgain) {
  AudioMixer mixer(kRate);
  SoundCue click = cue("button_click");
  mixer.setCues({click});
  const auto length = mixer.clips().find("button_click")->size() + static_cast<std::size_t>(mixer.latency());
  const std::vector<float> first = channel(mixed(mixer, static_cast<int>(length) + 400), 0);
  EXPECT_GT(rms(first, 0, length), 0.01);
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
    const std::vector<float> fade = channel(mixed(mixer, 512), 0);
    // Falling, not cut: sound in the buffer's first part, close to nothing at its end (the limiter's
    // look ahead late).
    EXPECT_GT(rms(fade, 0, 128), 0.05);
    EXPECT_LT(std::abs(fade[fade.size() - 1 - static_cast<std::size_t>(mixer.latency())]), 0.02);
    const std::vector<float> after = channel(mixed(mixer, 512), 0);
    EXPECT_EQ(rms(after, static_cast<std::size_t>(mixer.latency())), 0.0);
  }
}

// Keys come and go (traffic spawned and removed, cut-scenes' sources): the fixed voices are handed
// on once faded, and a key past the voices there are goes unheard rather than stealing one.
TEST(WindowAudioTest, VoicesFreedByGoneKeysServeNewOnes) {
  AudioMixer mixer(kRate);
  auto many = [](const std::string& prefix, int count) {
    std::vector<SoundCue> cues;
    for (int i = 0; i < count; ++i) {
      SoundCue c = cue("horn", true, true, 0.001f);
      c.key = prefix + std::to_string(i);
      cues.push_back(c);
    }
    return cues;
  };
  mixer.setCues(many("a", AudioMixer::kVoices));
  mixed(mixer, 256);
  // All voices busy: one more key is not heard.
  std::vector<SoundCue> plus = many("a", AudioMixer::kVoices);
  SoundCue loud = cue("horn_high", true, true, 1.0f);
  plus.push_back(loud);
  mixer.setCues(plus);
  mixed(mixer, 256);
  EXPECT_LT(rms(mixed(mixer, 512)), 0.05);
  // Once the old keys have gone and faded, new ones sound.
  mixer.setCues({});
  mixed(mixer, 256);
  mixer.setCues({loud});
  mixed(mixer, 256);
  EXPECT_GT(rms(mixed(mixer, 512)), 0.1);
}

TEST(WindowAudioTest, ANegativeOrZeroFrameCountWritesNothing) {
  AudioMixer mixer(kRate);
  mixer.setCues({cue("horn", true)});
  float guard[2] = {5.0f, 5.0f};
  mixer.mix(guard, 0);
  mixer.mix(guard, -3);
  EXPECT_EQ(guard[0], 5.0f);
  EXPECT_EQ(guard[1], 5.0f);
}

// Where a sound of the world is for a listener at the origin looking along +z (x right, y up),
// and for one looking along +x.
TEST(WindowAudioTest, AWorldSoundIsPlacedBySideAndDistance) {
  const Listener ahead{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  const Listener east{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  struct Case {
    const char* name;
    const Listener* listener;
    engine::Vec3 at;
    float range;
    float panFrom, panTo;
    float gainFrom, gainTo;
  };
  const std::vector<Case> cases = {
      {"close on the right", &ahead, {3, 0, 0}, 60, 0.8f, 0.85f, 0.99f, 1.0f},
      {"on the left", &ahead, {-20, 0, 0}, 60, -0.85f, -0.8f, 0.2f, 0.3f},
      {"straight ahead", &ahead, {0, 0, 20}, 60, -0.01f, 0.01f, 0.2f, 0.3f},
      {"ahead on the right", &ahead, {10, 0, 10}, 60, 0.5f, 0.7f, 0.3f, 0.4f},
      {"behind", &ahead, {0, 0, -20}, 60, -0.01f, 0.01f, 0.2f, 0.3f},
      {"far, near the range", &ahead, {0, 0, 55}, 60, -0.01f, 0.01f, 0.001f, 0.02f},
      {"past the range", &ahead, {0, 0, 80}, 60, -0.01f, 0.01f, 0.0f, 0.0f},
      {"ahead is the left of a listener looking along +x", &east, {0, 0, 20}, 60, -0.85f, -0.8f, 0.2f, 0.3f},
      {"at the listener", &ahead, {0, 0, 0}, 60, 0.0f, 0.0f, 1.0f, 1.0f},
      {"no range: heard everywhere alike", &ahead, {500, 0, 0}, 0, 0.0f, 0.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SceneAudio::Placement p = SceneAudio::place(*c.listener, c.at, c.range);
    EXPECT_GE(p.pan, c.panFrom);
    EXPECT_LE(p.pan, c.panTo);
    EXPECT_GE(p.gain, c.gainFrom);
    EXPECT_LE(p.gain, c.gainTo);
  }
  // Nearer is louder, all the way out.
  float last = 2;
  for (float d = 1; d < 60; d += 1) {
    const float g = SceneAudio::place(ahead, {0, 0, d}, 60).gain;
    EXPECT_LE(g, last) << d;
    last = g;
  }
}

// The scene's sounds as the mixer sees them.
constexpr const char* kLevel = R"({
  "name": "Level",
  "objects": [
    {"name": "Sounds", "children": [
      {"name": "Music", "sound": {"clip": "menu_music", "loop": true, "volume": 0.5}},
      {"name": "Horn", "active": false, "sound": {"clip": "horn", "loop": true, "playOnAwake": true}},
      {"name": "Horn1", "sound": {"clip": "horn_high", "loop": true, "playOnAwake": true, "enabled": false}}]},
    {"name": "Bus", "vehicle": {"maxEngineSoundVolume": 0.8}, "body": {"shape": "box", "size": [2.5, 3, 11]}},
    {"name": "Car", "tag": "Traffic", "sound": {"clip": "traffic_car", "loop": true, "playOnAwake": true, "range": 60}}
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
    // Two frames: the clock has a frame's time to step the sounds by.
    world_->frames(2);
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

// The engine's two layers follow the revs and the load, under the controller's ceiling.
TEST_F(SceneAudioTest, TheEngineFollowsRevsAndLoadUnderItsCeiling) {
  engine::SceneObject& bus = world_->object("Bus");
  auto engineAfter = [&](float speed, float load, int frames) {
    bus.vehicle->speed = speed;
    bus.vehicle->engineLoad = load;
    std::vector<SoundCue> cues;
    for (int i = 0; i < frames; ++i) cues = audio_.cues(world_->engine());
    return std::pair{*find(cues, "Bus#engine"), *find(cues, "Bus#engine_load")};
  };
  const auto [idleHum, idleLoad] = engineAfter(0, 0, 30);
  EXPECT_EQ(idleHum.clip, "engine_hum");
  EXPECT_EQ(idleLoad.clip, "engine_load");
  EXPECT_TRUE(idleHum.playing && idleHum.loop);
  EXPECT_GT(idleHum.gain, 0.0f);
  EXPECT_LT(idleLoad.gain, 0.01f);
  const auto [revvedHum, revvedLoad] = engineAfter(0, 1, 30);
  EXPECT_GT(revvedLoad.gain, 0.2f);
  EXPECT_GT(revvedHum.pitch, idleHum.pitch * 1.3f) << "the clutch slips: revs rise at a standstill";
  // Flat out in a gear high in its revs: both layers together at most the ceiling.
  const auto [fastHum, fastLoad] = engineAfter(12, 1, 60);
  EXPECT_GT(fastHum.pitch, idleHum.pitch * 2);
  EXPECT_EQ(fastHum.pitch, fastLoad.pitch);
  EXPECT_LE(fastHum.gain + fastLoad.gain, 0.8f + 1e-5f);
  EXPECT_GT(fastHum.gain + fastLoad.gain, idleHum.gain + idleLoad.gain);
  world_->engine().masterVolume = 0.0f;
  EXPECT_EQ(find(audio_.cues(world_->engine()), "Bus#engine")->gain, 0.0f);
  bus.vehicle->maxEngineSoundVolume = 0.0f;
  EXPECT_FALSE(find(audio_.cues(world_->engine()), "Bus#engine"));
}

// A sound of the world (a passing car) is heard by where it is from the listener: louder near,
// on its side, higher while it comes and lower as it goes.
TEST_F(SceneAudioTest, AWorldSoundFollowsItsPlaceFromTheListener) {
  engine::SceneObject& car = world_->object("Car");
  const Listener listener{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  auto heard = [&](engine::Vec3 at) {
    car.setPosition(at);
    return *find(audio_.cues(world_->engine(), listener), "Car");
  };
  // Driving past on the left, from ahead to behind, 12 m a second at 60 frames a second.
  std::vector<SoundCue> pass;
  for (int i = 0; i <= 300; ++i) pass.push_back(heard({-4, 0, 30.0f - 0.2f * static_cast<float>(i)}));
  const SoundCue& coming = pass[60];   // 18 m ahead
  const SoundCue& beside = pass[150];  // level with the listener
  const SoundCue& going = pass[240];   // 18 m behind
  EXPECT_GT(beside.gain, coming.gain * 2);
  EXPECT_GT(beside.gain, going.gain * 2);
  EXPECT_LT(beside.pan, -0.8f);
  EXPECT_LT(coming.pan, 0.0f);
  EXPECT_GT(coming.pitch, 1.02f);
  EXPECT_LT(going.pitch, 0.98f);
  EXPECT_EQ(heard({0, 0, 200}).gain, 0.0f) << "out of its range";
  // A sound with no range is the game's own voice: neither placed nor panned.
  const SoundCue music = *find(audio_.cues(world_->engine(), listener), "Sounds/Music");
  EXPECT_EQ(music.pan, 0.0f);
  EXPECT_EQ(music.pitch, 1.0f);
}

// The shell's switches and a level's mute, on the sounds as they reach the mixer: the music switch
// acts on the music alone, the sound switch on the clicks alone, the mute (the engine's master
// volume) on every sound.
constexpr const char* kSwitchScene = R"({
  "name": "Menu",
  "objects": [
    {"name": "Sound", "components": [{"class": "SoundController", "fields": {
        "click": "Sound/Click", "BGMusic": "Sound/Music"}}],
     "children": [{"name": "Click", "sound": {"clip": "button_click"}},
                  {"name": "Music", "sound": {"clip": "menu_music", "loop": true}}]},
    {"name": "Horn", "sound": {"clip": "horn", "loop": true, "playOnAwake": true}},
    {"name": "Bus", "vehicle": {"maxEngineSoundVolume": 0.5}, "body": {"shape": "box", "size": [2.5, 3, 11]}}
  ]
})";

TEST(WindowAudioSwitchTest, EachSwitchSilencesItsOwnSounds) {
  testworld::TestWorld world{testworld::startedGame({{"Menu", kSwitchScene}})};
  world.engine().scenes().load(game::kMenuScene);
  world.frames(2);
  ASSERT_TRUE(game::SoundController::Instance);
  game::SoundController& shell = *game::SoundController::Instance;
  SceneAudio audio;
  struct Heard {
    bool playing;
    float gain;
    int plays;
  };
  auto heard = [&] {
    std::map<std::string, Heard> out;
    for (const SoundCue& c : audio.cues(world.engine()))
      out[c.key] = {c.playing && c.gain > 0, c.gain, c.playCount};
    return out;
  };
  const auto on = heard();
  ASSERT_TRUE(on.at("Sound/Music").playing);
  ASSERT_TRUE(on.at("Horn").playing);
  ASSERT_TRUE(on.at("Bus#engine").playing);

  shell.Music();
  auto now = heard();
  EXPECT_FALSE(now.at("Sound/Music").playing);
  EXPECT_TRUE(now.at("Horn").playing);
  EXPECT_EQ(now.at("Bus#engine").gain, on.at("Bus#engine").gain);
  shell.Music();
  EXPECT_TRUE(heard().at("Sound/Music").playing);

  shell.Sound();
  shell.PlayClick();
  now = heard();
  EXPECT_EQ(now.at("Sound/Click").plays, on.at("Sound/Click").plays) << "no click with the sound switch off";
  EXPECT_TRUE(now.at("Sound/Music").playing);
  EXPECT_TRUE(now.at("Horn").playing);
  EXPECT_EQ(now.at("Bus#engine").gain, on.at("Bus#engine").gain);
  shell.Sound();
  shell.PlayClick();
  now = heard();
  EXPECT_EQ(now.at("Sound/Click").plays, on.at("Sound/Click").plays + 1);
  EXPECT_TRUE(now.at("Sound/Click").playing);

  world.engine().masterVolume = 0.0f;
  for (const auto& [key, h] : heard()) EXPECT_EQ(h.gain, 0.0f) << key;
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
