// Every check a play script makes of a number of the game, and the arrival checks of `drive to` and
// `walk to`, fail on a number that is not finite and say so: a NaN passes any check written as
// "fails when found < low or found > high". The numbers are spoiled by a test module's command, as a
// fault of the physics or of game code would leave them.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/HostModule.h"
#include "script/CommandTable.h"
#include "script/DriveCommands.h"
#include "script/ExitStatus.h"
#include "script/ModuleCommands.h"
#include "script/ScriptContext.h"
#include "script/ScriptRunner.h"
#include "script/WalkCommands.h"
#include "tests/unit/ScriptProbe.h"

namespace script {
namespace {

using testing::Probe;
using testing::probeHostSettings;
using testing::probeScene;
using testworld::TestFolder;

class Spoiler : public host::HostModule {};

// `spoil WHAT [REF] nan|inf`: puts the value in the one place the named check reads. The driving and
// walking commands come with it: they read the engine's objects only, so without the physics module
// nothing moves but what the test spoils.
ModuleCommands spoilerCommands() {
  ModuleCommands commands;
  commands.on<Spoiler>(addDriveCommands);
  commands.on<Spoiler>(addWalkCommands);
  commands.on<Spoiler>([](CommandTable& table) {
    table.add(
        {.phrase = "spoil", .usage = "spoil WHAT [REF] nan|inf", .compile = [](ArgReader& args) -> Step {
           const std::string what = args.choice({"position", "rotation", "speed", "drag", "engine-sound",
                                                 "pace", "timescale", "volume", "field", "field-vector"});
           const bool onObject =
               what != "timescale" && what != "volume" && what != "field" && what != "field-vector";
           const ObjectRef ref = onObject ? args.ref() : ObjectRef{};
           const float v = args.choice({"nan", "inf"}) == "nan" ? std::numeric_limits<float>::quiet_NaN()
                                                                : std::numeric_limits<float>::infinity();
           return [what, onObject, ref, v](ScriptContext& ctx) {
             engine::Engine& engine = ctx.engine();
             if (!onObject) {
               Probe& probe = *static_cast<Probe*>(engine.components("Probe").at(0));
               if (what == "timescale") engine.clock().setTimeScale(v);
               if (what == "volume") engine.masterVolume = v;
               if (what == "field") probe.speed = v;
               if (what == "field-vector") probe.offset.y = v;
               return;
             }
             engine::SceneObject& object = ctx.resolve(ref);
             if (what == "position") object.setPosition({v, 0, 0});
             if (what == "rotation") object.setRotation({v, 0, 0});
             if (what == "speed") object.vehicle->speed = v;
             if (what == "drag") object.body->drag = v;
             if (what == "engine-sound") object.vehicle->maxEngineSoundVolume = v;
             if (what == "pace") object.walker->speed = v;
           };
         }});
  });
  return commands;
}

class PlayScriptNonFinite : public ::testing::Test {
 protected:
  void SetUp() override {
    // The probe's scene with a bus, a marker ahead of it and a driver on foot, none of them moving:
    // the test runs without physics, so only the spoiling changes their numbers.
    nlohmann::json boot = probeScene("Boot");
    boot["objects"].push_back({{"name", "Bus"},
                               {"body", {{"size", {2.5, 3, 10}}, {"mass", 1000}}},
                               {"vehicle", nlohmann::json::object()}});
    boot["objects"].push_back(
        {{"name", "Stop"}, {"position", {0, 0, 50}}, {"trigger", {{"size", {4, 4, 4}}}}});
    boot["objects"].push_back({{"name", "Driver"},
                               {"position", {5, 0, 0}},
                               {"body", {{"size", {0.5, 1.8, 0.5}}}},
                               {"walker", nlohmann::json::object()}});
    folder_.writeScene("Boot.json", boot);
    folder_.writeScene("Menu.json", probeScene("Menu"));
  }

  struct Outcome {
    int status;
    std::string messages;
  };
  Outcome run(const std::string& script) {
    std::vector<std::unique_ptr<host::HostModule>> modules;
    modules.push_back(std::make_unique<Spoiler>());
    ScriptRunner runner(probeHostSettings(folder_), std::move(modules), spoilerCommands());
    ::testing::internal::CaptureStderr();
    const int status = runner.run(script, "test.play");
    return {status, ::testing::internal::GetCapturedStderr()};
  }

  TestFolder folder_;
};

TEST_F(PlayScriptNonFinite, EveryNumericCheckAndArrivalFailsOnANumberThatIsNotFinite) {
  struct Case {
    const char* check;
    const char* spoil;    // followed by nan or inf
    bool holdsBefore;     // the check passes on the untouched scene, so only the spoiling can fail it
    const char* message;  // a part of the failure; {} is the value spoiled
  };
  const std::vector<Case> cases = {
      {"expect position Bus 0 0 0", "spoil position Bus", true,
       "found ({0}, 0, 0): its x is not finite ({0})"},
      {"expect rotation Bus 0 0 0", "spoil rotation Bus", true,
       "found ({0}, 0, 0): its x is not finite ({0})"},
      {"expect speed Bus 0 0", "spoil speed Bus", true, "found {0}: its speed is not finite ({0})"},
      {"expect drag Bus 0 0.05", "spoil drag Bus", true, "found {0} 0.05"},
      {"expect engine-sound Bus 1", "spoil engine-sound Bus", true,
       "found {0}: its engine-sound ceiling is not finite ({0})"},
      {"expect timescale 1", "spoil timescale", true, "found {0}: timescale is not finite ({0})"},
      {"expect volume 1", "spoil volume", true, "found {0}: volume is not finite ({0})"},
      // JSON text writes such a number as null; the message names it.
      {"expect field Probe.speed 1", "spoil field", true, "found null: Probe.speed is not finite ({0})"},
      {"expect field Probe.offset [0, 0, 0]", "spoil field-vector", true,
       "found [0.0,null,0.0]: Probe.offset[1] is not finite ({0})"},
      {"drive to Stop within 2", "spoil position Bus", false,
       "driving to Stop: the bus's x is not finite ({0})"},
      // A turn that is not finite leaves no direction at all: the heading is NaN either way.
      {"drive to Stop within 2", "spoil rotation Bus", false,
       "driving to Stop: the bus's heading x is not finite"},
      {"drive to Stop within 2", "spoil speed Bus", false,
       "driving to Stop: the bus's speed is not finite ({0})"},
      {"walk to Root/Door within 2", "spoil position Driver", false,
       "(\"Root/Door\"): its x is not finite ({0})"},
      {"walk to Driver within 2", "spoil pace Driver", true, "(\"Driver\"): its speed is not finite ({0})"},
  };
  for (const Case& c : cases) {
    for (const std::string value : {"nan", "inf"}) {
      const std::string script = std::string(c.holdsBefore ? c.check : "frames 1") + "\n" + c.spoil + " " +
                                 value + "\n" + c.check + "\n";
      SCOPED_TRACE(script);
      const Outcome outcome = run(script);
      EXPECT_EQ(outcome.status, kExitExpectationFailed) << outcome.messages;
      EXPECT_NE(outcome.messages.find("test.play:3: "), std::string::npos) << outcome.messages;
      EXPECT_NE(outcome.messages.find(fmt::format(fmt::runtime(c.message), value)), std::string::npos)
          << outcome.messages;
    }
  }
}

}  // namespace
}  // namespace script
