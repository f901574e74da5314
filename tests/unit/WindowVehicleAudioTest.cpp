// A bus's sounds from its controller, frame by frame, without a scene: the gearbox behind the
// engine's revs, the brakes' hiss, the ground under the tyres; and a short drive mixed through.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "window/audio/AudioMixer.h"
#include "window/audio/Gearbox.h"
#include "window/audio/SceneAudio.h"
#include "window/audio/VehicleAudio.h"

namespace window {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::optional<SoundCue> find(const std::vector<SoundCue>& cues, const std::string& key) {
  for (const SoundCue& c : cues) {
    if (c.key == key) return c;
  }
  return std::nullopt;
}

struct Revs {
  float seconds, speed, revs;
  int gear;
};

// Flat out from rest, the speed rising steadily to `top` over `seconds`.
std::vector<Revs> pullAway(float load, float top, float seconds) {
  Gearbox box;
  std::vector<Revs> out;
  for (float t = 0; t < seconds; t += kFrame) {
    const float speed = top * t / seconds;
    box.step(speed, load, kFrame);
    out.push_back({t, speed, box.revs(), box.gear()});
  }
  return out;
}

// In each gear the revs climb with the speed; at each change up they fall, quickly, to the next
// gear's; the box goes up one gear at a time to the top, never past the engine's limit.
TEST(WindowGearboxTest, RevsRiseInAGearAndDropAtEachChangeUp) {
  for (const float load : {1.0f, 0.5f, 0.2f}) {
    SCOPED_TRACE(load);
    const std::vector<Revs> run = pullAway(load, 16, 16);
    int changes = 0;
    for (std::size_t i = 1; i < run.size(); ++i) {
      ASSERT_LE(run[i].revs, Gearbox::kMaxRevs);
      ASSERT_GE(run[i].revs, Gearbox::kIdleRevs - 1);
      if (run[i].gear == run[i - 1].gear) continue;
      ASSERT_EQ(run[i].gear, run[i - 1].gear + 1) << "at " << run[i].seconds << " s";
      ++changes;
      // Before the change the revs were near the change point; within the change they fall by the
      // ratio between the gears, near enough.
      const float before = run[i - 1].revs;
      EXPECT_GT(before, Gearbox::upAt(load) * 0.9f);
      float least = before;
      for (std::size_t k = i; k < run.size() && run[k].seconds < run[i].seconds + Gearbox::kChangeSeconds;
           ++k) {
        least = std::min(least, run[k].revs);
      }
      EXPECT_LT(least, before * 0.8f) << "the revs drop at the change into " << run[i].gear;
    }
    EXPECT_EQ(changes, Gearbox::kGears - 1);
    EXPECT_EQ(run.back().gear, Gearbox::kGears);
  }
  // A light foot changes up sooner.
  auto firstChange = [](const std::vector<Revs>& run) {
    for (const Revs& r : run) {
      if (r.gear > 1) return r.speed;
    }
    return 1e9f;
  };
  EXPECT_LT(firstChange(pullAway(0.2f, 16, 16)), firstChange(pullAway(1.0f, 16, 16)));
}

TEST(WindowGearboxTest, SlowingDownChangesDownAndBackingUpIsReverse) {
  Gearbox box;
  for (float t = 0; t < 16; t += kFrame) box.step(t, 1.0f, kFrame);
  ASSERT_EQ(box.gear(), Gearbox::kGears);
  int lowest = box.gear();
  float revsAtRest = 0;
  for (float t = 0; t < 8; t += kFrame) {
    box.step(std::max(0.0f, 16.0f - 2.0f * t), 0.0f, kFrame);
    EXPECT_LE(box.gear(), lowest) << "no change up while slowing";
    lowest = std::min(lowest, box.gear());
    revsAtRest = box.revs();
  }
  EXPECT_EQ(box.gear(), 1);
  EXPECT_NEAR(revsAtRest, Gearbox::kIdleRevs, 5.0f);
  for (int i = 0; i < 60; ++i) box.step(-2.0f, 0.6f, kFrame);
  EXPECT_EQ(box.gear(), Gearbox::kReverse);
  EXPECT_GT(box.revs(), Gearbox::kIdleRevs);
  for (int i = 0; i < 60; ++i) box.step(1.0f, 0.3f, kFrame);
  EXPECT_EQ(box.gear(), 1);
  // What physics could hand over on a bad frame does not poison the revs.
  box.step(NAN, INFINITY, kFrame);
  box.step(3.0f, NAN, 0.0f);
  EXPECT_TRUE(std::isfinite(box.revs()));
}

// The air brakes hiss once as the bus comes to rest, and only if it was braking to get there.
TEST(WindowVehicleAudioTest, TheBrakesHissWhenTheBusComesToRestAfterBraking) {
  struct Case {
    const char* name;
    float brakeUntil;  // seconds into the stop the brake is held, negative for never
    float restAt;      // seconds into the run the speed reaches 0
    bool hiss;
  };
  for (const Case& c :
       {Case{"braked to a stop", 3.0f, 2.0f, true}, Case{"rolled to a stop", -1.0f, 2.0f, false},
        Case{"braked, then coasted a long way", 0.5f, 3.0f, false},
        Case{"braking, still rolling", 3.0f, 10.0f, false}}) {
    SCOPED_TRACE(c.name);
    VehicleAudio audio;
    engine::VehicleController bus;
    int hisses = 0;
    for (float t = 0; t < 4; t += kFrame) {
      bus.speed = std::max(0.0f, 8.0f * (1.0f - t / c.restAt));
      bus.braking = t < c.brakeUntil && bus.speed > 0;
      std::vector<SoundCue> cues;
      audio.add("Bus", bus, 1.0f, kFrame, cues);
      audio.sweep();
      hisses = find(cues, "Bus#brakes")->playCount;
    }
    EXPECT_EQ(hisses, c.hiss ? 1 : 0);
  }
}

// The tyres' sound follows the ground and the speed; a change of ground fades one into the next;
// driving into water at speed splashes.
TEST(WindowVehicleAudioTest, TheGroundSoundsFollowTheSurfaceAndTheSpeed) {
  VehicleAudio audio;
  engine::VehicleController bus;
  auto drive = [&](engine::GroundType ground, float speed, float seconds) {
    bus.groundType = ground;
    bus.speed = speed;
    std::vector<SoundCue> cues;
    for (float t = 0; t < seconds; t += kFrame) {
      cues.clear();
      audio.add("Bus", bus, 1.0f, kFrame, cues);
      audio.sweep();
    }
    return cues;
  };
  auto gain = [](const std::vector<SoundCue>& cues, const std::string& ground) {
    const std::optional<SoundCue> c = find(cues, "Bus#ground_" + ground);
    return c && c->playing ? c->gain : 0.0f;
  };
  EXPECT_EQ(gain(drive(engine::GroundType::Gravel, 0, 1), "gravel"), 0.0f) << "no crunch standing still";
  const float slow = gain(drive(engine::GroundType::Gravel, 3, 1), "gravel");
  const float fast = gain(drive(engine::GroundType::Gravel, 9, 1), "gravel");
  EXPECT_GT(slow, 0.05f);
  EXPECT_GT(fast, slow * 1.5f);
  EXPECT_EQ(find(drive(engine::GroundType::Gravel, 9, 1), "Bus#ground_gravel")->clip, "surface_gravel");
  // Into mud: a moment later both are heard, a while later only mud.
  const std::vector<SoundCue> between = drive(engine::GroundType::Mud, 9, 0.1f);
  EXPECT_GT(gain(between, "gravel"), 0.0f);
  EXPECT_GT(gain(between, "mud"), 0.0f);
  const std::vector<SoundCue> inMud = drive(engine::GroundType::Mud, 9, 1.5f);
  EXPECT_EQ(gain(inMud, "gravel"), 0.0f);
  EXPECT_GT(gain(inMud, "mud"), 0.2f);
  EXPECT_EQ(find(inMud, "Bus#splash")->playCount, 0);
  // Asphalt adds nothing to the engine.
  const std::vector<SoundCue> road = drive(engine::GroundType::Asphalt, 9, 1.5f);
  for (const SoundCue& c : road) EXPECT_TRUE(c.key.find("#ground_") == std::string::npos) << c.key;
  // Into a ford at speed: one splash and the wash; at a crawl, the wash alone.
  const std::vector<SoundCue> ford = drive(engine::GroundType::Water, 6, 1);
  EXPECT_EQ(find(ford, "Bus#splash")->playCount, 1);
  EXPECT_TRUE(find(ford, "Bus#splash")->playing);
  EXPECT_GT(gain(ford, "water"), 0.2f);
  drive(engine::GroundType::Gravel, 1, 1);
  EXPECT_EQ(find(drive(engine::GroundType::Water, 1, 1), "Bus#splash")->playCount, 1);
  // The master volume rules them all.
  bus.groundType = engine::GroundType::Water;
  std::vector<SoundCue> muted;
  audio.add("Bus", bus, 0.0f, kFrame, muted);
  for (const SoundCue& c : muted) EXPECT_EQ(c.gain, 0.0f) << c.key;
}

// A short drive, mixed as the window would: pulling away through the gears over asphalt and gravel,
// into mud and a ford, a car passing on the left, braking to a stop. What it sounds like is read off
// the mix in numbers; BUSGAME_DRIVE_WAV=<file> writes it out to be listened to or looked at.
TEST(WindowVehicleAudioTest, AShortDriveMixesUnderFullScaleWithItsEventsWhereTheyHappen) {
  constexpr int kRate = 48000;
  AudioMixer mixer(kRate);
  VehicleAudio bus;
  engine::VehicleController controller;
  controller.maxEngineSoundVolume = 0.5f;                         // as boarding sets it
  const Listener listener{{0, 3, -9}, {0, -0.2f, 1}, {0, 1, 0}};  // behind the bus, as the follow camera
  std::vector<float> mix;
  std::vector<float> buffer(2 * kRate / 60);
  struct Second {
    double left = 0, right = 0;
  };
  std::vector<Second> seconds(20);
  int gears = 0, lastGear = 1;
  for (int frame = 0; frame < 20 * 60; ++frame) {
    const float t = static_cast<float>(frame) / 60.0f;
    // 0-9 s pulling away, 9-12 s cruising, 12-16 s braking, then at rest.
    controller.speed = t < 9 ? 14.0f * t / 9 : (t < 12 ? 14.0f : std::max(0.0f, 14.0f - 3.5f * (t - 12)));
    controller.engineLoad = t < 9 ? 1.0f : (t < 12 ? 0.4f : 0.0f);
    controller.braking = t >= 12 && controller.speed > 0;
    controller.groundType = t < 5    ? engine::GroundType::Asphalt
                            : t < 8  ? engine::GroundType::Gravel
                            : t < 10 ? engine::GroundType::Mud
                            : t < 11 ? engine::GroundType::Water
                                     : engine::GroundType::Asphalt;
    std::vector<SoundCue> cues;
    bus.add("Bus", controller, 1.0f, kFrame, cues);
    bus.sweep();
    const int gear = bus.gearbox("Bus")->gear();
    gears += gear != lastGear;
    lastGear = gear;
    // A car passes on the left between 2 and 6 s, from 40 m ahead to 40 m behind.
    SoundCue car{"Car", "traffic_car", true, true, 1, 0.8f, 1.0f};
    const SceneAudio::Placement p = SceneAudio::place(listener, {-4, 0, 40 - 20 * (t - 2)}, 60);
    car.gain *= t >= 2 && t <= 6 ? p.gain : 0.0f;
    car.pan = p.pan;
    cues.push_back(car);
    mixer.setCues(cues);
    mixer.mix(buffer.data(), kRate / 60);
    mix.insert(mix.end(), buffer.begin(), buffer.end());
  }
  for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
    Second& s = seconds[std::min<std::size_t>(i / 2 / kRate, seconds.size() - 1)];
    s.left += mix[i] * mix[i];
    s.right += mix[i + 1] * mix[i + 1];
  }
  float peak = 0;
  for (float s : mix) peak = std::max(peak, std::abs(s));
  EXPECT_LE(peak, AudioMixer::kCeiling + 1e-4f);
  EXPECT_GE(gears, 3) << "through the gears";
  // The car is heard on the left while beside the bus, and the bus in the middle otherwise.
  EXPECT_GT(seconds[4].left, seconds[4].right * 1.2);
  EXPECT_NEAR(seconds[8].left / seconds[8].right, 1.0, 0.05);
  // At rest after the brakes' hiss the engine idles quieter than it pulled.
  EXPECT_LT(seconds[18].left, seconds[6].left * 0.5);
  EXPECT_GT(seconds[18].left, 0.0);

  if (const char* file = std::getenv("BUSGAME_DRIVE_WAV")) {
    std::ofstream out(file, std::ios::binary);
    auto put = [&](std::uint32_t v, int bytes) {
      for (int b = 0; b < bytes; ++b) out.put(static_cast<char>((v >> (8 * b)) & 0xff));
    };
    const auto data = static_cast<std::uint32_t>(mix.size() * 2);
    out.write("RIFF", 4);
    put(36 + data, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(kRate, 4);
    put(kRate * 4, 4);
    put(4, 2);
    put(16, 2);
    out.write("data", 4);
    put(data, 4);
    for (float s : mix)
      put(static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(s * 32767))) & 0xffff, 2);
  }
}

}  // namespace
}  // namespace window
