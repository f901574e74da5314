// What the player feels: a checkpoint's sound starting, a knock on the bus (its speed jumping in a
// frame, which braking never does), the completion coming up, a rewarded ad closed once it paid; and
// nothing for what goes on meanwhile.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "tests/unit/EngineProbe.h"
#include "window/input/Haptics.h"

namespace window {
namespace {

using engine::testing::ProbeWorld;
using Cues = std::vector<int>;

// The steps find these objects by name or path, so a rename here must be made there too.
// CompletePanel starts inactive so that turning it on is a change; the bus has a vehicle because
// two steps alter its speed.
const char* kLevel = R"({"objects": [
    {"name": "Checkpoint", "sound": {"clip": "checkpoint_bell"}},
    {"name": "Music", "sound": {"clip": "menu_music"}},
    {"name": "Canvas", "ui": {"kind": "panel", "anchor": "stretch"}, "children": [
      {"name": "CompletePanel", "active": false, "ui": {"kind": "panel", "anchor": "stretch"}}]},
    {"name": "Bus", "body": {"shape": "box", "size": [2.5, 3, 11], "mass": 8000}, "vehicle": {}}]})";

// One Haptics lives through the whole table, so the order of the steps matters: each is judged
// against the state the one before it left. The loop runs no frames, so nothing but a step's own
// act moves the world between two looks.
TEST(WindowHapticsTest, EachMomentOnceAndNothingBetween) {
  ProbeWorld world{{{"Level", kLevel}}};
  world.boot();
  engine::Engine& e = world.engine();
  Haptics haptics;
  engine::SceneObject& bus = world.object("Bus");
  // An empty felt list means the step must give no cue at all.
  struct Step {
    const char* what;
    void (*act)(engine::Engine&, engine::SceneObject&);
    Cues felt;
  };
  const Step steps[] = {
      {"the first look: nothing has happened", [](engine::Engine&, engine::SceneObject&) {}, {}},
      {"a checkpoint's sound starts",
       [](engine::Engine& en, engine::SceneObject&) { en.scenes().findObject("Checkpoint")->sound->play(); },
       {Haptics::kCheckpointMs}},
      {"it plays on", [](engine::Engine&, engine::SceneObject&) {}, {}},
      {"another sound starts",
       [](engine::Engine& en, engine::SceneObject&) { en.scenes().findObject("Music")->sound->play(); },
       {}},
      {"hard braking", [](engine::Engine&, engine::SceneObject& b) { b.vehicle->speed -= 0.1f; }, {}},
      {"a knock", [](engine::Engine&, engine::SceneObject& b) { b.vehicle->speed -= 3; }, {Haptics::kBumpMs}},
      {"the completion",
       [](engine::Engine& en, engine::SceneObject&) {
         en.scenes().findObject("Canvas/CompletePanel")->setActive(true);
       },
       {Haptics::kCoinsMs}},
      {"it stays up", [](engine::Engine&, engine::SceneObject&) {}, {}},
      {"a rewarded ad not yet paid",
       [](engine::Engine& en, engine::SceneObject&) {
         // Both ads are full screen and differ just in their caption. Closing this one must give
         // nothing, while closing the one captioned as earned must give kRewardMs.
         engine::OverlaySurface ad;
         ad.kind = engine::OverlaySurface::Kind::FullScreen;
         ad.caption = "Reward in 3 s";
         en.screenOverlay().surfaces = {ad};
       },
       {}},
      {"closed early: no reward",
       [](engine::Engine& en, engine::SceneObject&) { en.screenOverlay().surfaces.clear(); },
       {}},
      {"watched to its end",
       [](engine::Engine& en, engine::SceneObject&) {
         engine::OverlaySurface ad;
         ad.kind = engine::OverlaySurface::Kind::FullScreen;
         ad.caption = "Reward earned: close the ad";
         en.screenOverlay().surfaces = {ad};
       },
       {}},
      {"and closed: it paid",
       [](engine::Engine& en, engine::SceneObject&) { en.screenOverlay().surfaces.clear(); },
       {Haptics::kRewardMs}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(e, bus);
    // Called once per step, even where act does nothing, since those steps prove a cue isn't
    // repeated. The whole list is compared, so an extra cue fails as a missing one does.
    EXPECT_EQ(haptics.cues(e), s.felt);
  }
}

}  // namespace
}  // namespace window
