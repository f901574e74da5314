// What the window throws up from a bus's wheels and leaves behind them, before any GPU: each ground
// its own particles, none from a bus standing still, a pool that never grows past its quality's
// room, particles that die, tracks only where the ground takes them that fade and give way in their
// ring, a picture after a gap that shows what was going on, and the traffic's exhaust from its
// movement alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "engine/Route.h"
#include "window/rendering/RoadEffects.h"

namespace window {
namespace {

using engine::GroundType;

constexpr float kFrame = 1.0f / 60.0f;

RenderQuality quality(int particles = 800, int tracks = 2048) {
  RenderQuality q;
  q.particles = particles;
  q.trackSegments = tracks;
  return q;
}

// A city bus driving along +z at `speed`, its middle at `z`.
VehicleSample bus(float z, float speed, GroundType ground, float load = 0) {
  VehicleSample v;
  static int self;  // any address, the same for every frame
  v.id = &self;
  v.pose = glm::mat4(1.0f);
  v.pose[3] = glm::vec4(0, 1.95f, z, 1);
  v.speed = speed;
  v.velocity = {0, 0, speed};
  v.ground = ground;
  v.engineLoad = load;
  return v;
}

// The bus driven frame by frame from where it is.
struct Drive {
  RoadEffects effects;
  double now = 10;
  float z = 0;
  std::vector<const engine::Route*> routes;

  void frames(float seconds, float speed, GroundType ground, float load = 0) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
      now += kFrame;
      z += speed * kFrame;
      effects.update(now, {bus(z, speed, ground, load)}, {}, routes);
    }
  }
  std::map<ParticleKind, int> kinds() const {
    std::map<ParticleKind, int> out;
    for (const Particle& p : effects.particles().particles()) ++out[p.kind];
    return out;
  }
};

TEST(WindowRoadEffects, EachGroundThrowsUpItsOwnAndOnlyMudAndSnowKeepTracks) {
  struct Case {
    GroundType ground;
    std::map<ParticleKind, int> least;  // at least this many of each kind, and no other kind
    bool tracks;
  };
  const Case cases[] = {
      {GroundType::Mud, {{ParticleKind::Mud, 20}}, true},
      {GroundType::Water, {{ParticleKind::Spray, 40}}, false},
      {GroundType::Dirt, {{ParticleKind::Dust, 10}}, false},
      {GroundType::Gravel, {{ParticleKind::Dust, 1}}, false},
      {GroundType::Snow, {{ParticleKind::Powder, 5}}, true},
      {GroundType::Asphalt, {}, false},
      {GroundType::Grass, {}, false},
      {GroundType::None, {}, false},
  };
  int dirtDust = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::kGroundTypeNames.word(c.ground));
    Drive drive;
    drive.effects.setQuality(quality());
    drive.frames(2, 8, c.ground);
    const auto kinds = drive.kinds();
    for (const auto& [kind, count] : kinds) {
      ASSERT_TRUE(c.least.count(kind)) << "kind " << static_cast<int>(kind);
      EXPECT_GE(count, c.least.at(kind));
    }
    EXPECT_EQ(kinds.size(), c.least.size());
    EXPECT_EQ(drive.effects.tracks().laid() > 0, c.tracks);
    if (c.ground == GroundType::Dirt) dirtDust = kinds.at(ParticleKind::Dust);
    // Gravel dusts, but much less than a dirt track.
    if (c.ground == GroundType::Gravel) {
      EXPECT_LT(kinds.at(ParticleKind::Dust) * 2, dirtDust);
    }
  }
}

// Standing still, with the engine idle, a bus throws up nothing and lays no track, on any ground;
// the engine working at a standstill smokes and nothing more.
TEST(WindowRoadEffects, ABusStandingStillThrowsNothingUpButItsExhaustAsItPulls) {
  for (const GroundType ground : {GroundType::Mud, GroundType::Water, GroundType::Dirt, GroundType::Snow}) {
    SCOPED_TRACE(engine::kGroundTypeNames.word(ground));
    Drive drive;
    drive.effects.setQuality(quality());
    drive.frames(3, 0, ground);
    EXPECT_EQ(drive.effects.particles().live(), 0u);
    EXPECT_EQ(drive.effects.tracks().laid(), 0u);
    drive.frames(1, 0.1f, ground, 0.9f);
    const auto kinds = drive.kinds();
    EXPECT_GT(kinds.count(ParticleKind::Exhaust) ? kinds.at(ParticleKind::Exhaust) : 0, 5);
    EXPECT_EQ(kinds.size(), 1u);
    EXPECT_EQ(drive.effects.tracks().laid(), 0u);
  }
}

// However much is thrown up (a dozen buses through a ford), the pool holds no more than its quality's
// room, frame after frame, and fills it; a lower level throws up less. Once the ground throws nothing
// more, every particle dies.
TEST(WindowRoadEffects, ThePoolNeverOutgrowsItsRoomAndEveryParticleDies) {
  RoadEffects crowd;
  crowd.setQuality(quality(50));
  static int ids[12];
  std::size_t most = 0;
  for (int frame = 0; frame < 180; ++frame) {
    std::vector<VehicleSample> buses;
    for (int& id : ids) {
      buses.push_back(bus(static_cast<float>(frame) * 16 * kFrame, 16, GroundType::Water, 1));
      buses.back().id = &id;
    }
    crowd.update(1 + frame * static_cast<double>(kFrame), buses, {}, {});
    most = std::max(most, crowd.particles().live());
    ASSERT_LE(crowd.particles().live(), 50u);
  }
  EXPECT_EQ(most, 50u);
  EXPECT_EQ(crowd.particles().capacity(), 50u);

  Drive rich, poor;
  rich.effects.setQuality(quality(800));
  poor.effects.setQuality(quality(200));
  rich.frames(0.5f, 8, GroundType::Dirt);
  poor.frames(0.5f, 8, GroundType::Dirt);
  EXPECT_LT(poor.effects.particles().live() * 2, rich.effects.particles().live());

  rich.frames(3, 8, GroundType::Asphalt, 0);
  EXPECT_EQ(rich.effects.particles().live(), 0u);
}

// Tracks: laid in mud, none across the asphalt between two muddy stretches (the wheel's track starts
// afresh after it), each piece a mark's spacing long; a full ring gives the oldest's place to the
// newest; and a piece fades from its full strength to none over the fade time.
TEST(WindowRoadEffects, TracksFadeAndGiveWayInTheirRing) {
  Drive drive;
  drive.effects.setQuality(quality(800, 16));
  drive.frames(2, 8, GroundType::Mud);
  const std::uint64_t muddy = drive.effects.tracks().laid();
  EXPECT_GT(muddy, 16u);
  EXPECT_EQ(drive.effects.tracks().size(), 16u);
  drive.frames(2, 8, GroundType::Asphalt);
  EXPECT_EQ(drive.effects.tracks().laid(), muddy);
  const float backInMud = drive.z;
  drive.frames(0.5f, 8, GroundType::Mud);
  const WheelTracks& tracks = drive.effects.tracks();
  for (const TrackSegment& s : tracks.ring()) {
    const float length = glm::length(s.to - s.from);
    EXPECT_GE(length, WheelTracks::kSpacing - 1e-3f);
    EXPECT_LT(length, WheelTracks::kSpacing + 8 * kFrame + 1e-3f);
  }
  // The newest pieces, all of the second stretch, start where its mud began or after.
  for (const TrackSegment& s : tracks.ring()) EXPECT_GE(s.from.z, backInMud - 6.5f / 2 - 0.01f);
  // The newest piece ends at a wheel of the bus as it is now.
  const TrackSegment& newest =
      tracks.ring()[static_cast<std::size_t>((tracks.laid() - 1) % tracks.capacity())];
  EXPECT_GT(newest.to.z, drive.z - 6.5f / 2 - WheelTracks::kSpacing - 0.2f);
  EXPECT_LT(newest.to.z, drive.z + 6.5f / 2 + 0.01f);

  TrackSegment laid;
  laid.born = 100;
  EXPECT_FLOAT_EQ(WheelTracks::strength(laid, 100), 1.0f);
  EXPECT_FLOAT_EQ(WheelTracks::strength(laid, 100 + WheelTracks::kFade / 2), 0.5f);
  EXPECT_FLOAT_EQ(WheelTracks::strength(laid, 100 + WheelTracks::kFade + 1), 0.0f);
}

// The first frame heard, or one after a gap (a picture taken after frames that drew nothing), shows
// the dirt and the tracks of the last moments already, behind the bus; a paused game (no time gone)
// holds every particle where it is; another level starts clean.
TEST(WindowRoadEffects, AFrameAfterAGapShowsWhatWasGoingOnAndAPauseHoldsIt) {
  RoadEffects effects;
  effects.setQuality(quality());
  const std::vector<const engine::Route*> none;
  effects.update(50, {bus(100, 8, GroundType::Mud)}, {}, none);
  EXPECT_GT(effects.particles().live(), 10u);
  ASSERT_GT(effects.tracks().size(), 4u);
  float earliest = 1e9f;
  for (std::size_t i = 0; i < effects.tracks().size(); ++i)
    earliest = std::min(earliest, effects.tracks().ring()[i].from.z);
  // 1.5 s back at 8 m/s, from the rear wheels 3.25 m behind the middle.
  EXPECT_LT(earliest, 100 - 3.25f - 8);
  EXPECT_GT(earliest, 100 - 3.25f - 8 * static_cast<float>(RoadEffects::kWarmUp) - 1);

  std::vector<glm::vec3> held;
  for (const Particle& p : effects.particles().particles()) held.push_back(p.position);
  effects.update(50, {bus(100, 8, GroundType::Mud)}, {}, none);
  ASSERT_EQ(effects.particles().live(), held.size());
  for (std::size_t i = 0; i < held.size(); ++i)
    EXPECT_EQ(effects.particles().particles()[i].position, held[i]);

  // Ten seconds later, now on dirt: no mud is left in the air, the dust is up.
  effects.update(60, {bus(180, 8, GroundType::Dirt)}, {}, none);
  for (const Particle& p : effects.particles().particles()) EXPECT_EQ(p.kind, ParticleKind::Dust);
  EXPECT_GT(effects.particles().live(), 5u);

  engine::Route other;
  effects.update(60 + kFrame, {bus(180, 0, GroundType::Asphalt)}, {}, {&other});
  EXPECT_EQ(effects.tracks().laid(), 0u);
  EXPECT_EQ(effects.particles().live(), 0u);
}

// A traffic car smokes as it moves, known only from its places frame by frame: nothing from the
// first frame it is seen, nor standing, nor as it is put somewhere else at once (spawned ahead).
TEST(WindowRoadEffects, TrafficSmokesFromItsMovementAlone) {
  RoadEffects effects;
  effects.setQuality(quality());
  const std::vector<const engine::Route*> none;
  static int car;
  MoverSample m;
  m.id = &car;
  double now = 5;
  auto frames = [&](int n, float speed) {
    for (int i = 0; i < n; ++i) {
      now += kFrame;
      m.position.z += speed * kFrame;
      effects.update(now, {}, {m}, none);
    }
  };
  frames(1, 10);
  EXPECT_EQ(effects.particles().live(), 0u);
  frames(120, 0);
  EXPECT_EQ(effects.particles().live(), 0u);
  m.position.z += 300;
  frames(1, 0);
  EXPECT_EQ(effects.particles().live(), 0u);
  frames(60, 10);
  EXPECT_GT(effects.particles().live(), 2u);
  for (const Particle& p : effects.particles().particles()) {
    EXPECT_EQ(p.kind, ParticleKind::Exhaust);
    EXPECT_LT(p.position.z, m.position.z);  // behind it
  }
}

}  // namespace
}  // namespace window
