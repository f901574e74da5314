// The runner end to end, in this process's children: one life per process, exit statuses, messages,
// and what a restart keeps. The scenes and the Probe class come from ScriptProbe.h.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/FieldSettings.h"
#include "host/HostModule.h"
#include "script/CommandTable.h"
#include "script/ExitStatus.h"
#include "script/ModuleCommands.h"
#include "script/ScriptContext.h"
#include "script/ScriptRunner.h"
#include "tests/unit/ScriptProbe.h"

namespace script {
namespace {

using host::GameHost;
using host::HostModule;
using testing::probeHostSettings;
using testing::probeScene;
using testworld::TestFolder;

struct Outcome {
  int status;
  std::string messages;  // what the runner wrote to stderr
};

class PlayScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.writeScene("Boot.json", probeScene("Boot"));
    folder_.writeScene("Menu.json", probeScene("Menu"));
  }

  Outcome run(const std::string& script, std::vector<std::unique_ptr<HostModule>> modules = {},
              ModuleCommands commands = {}) {
    ScriptRunner runner(probeHostSettings(folder_), std::move(modules), std::move(commands));
    ::testing::internal::CaptureStderr();
    const int status = runner.run(script, "test.play");
    return {status, ::testing::internal::GetCapturedStderr()};
  }

  // Runs a script that must pass.
  void pass(const std::string& script) {
    const Outcome outcome = run(script);
    EXPECT_EQ(outcome.status, kExitOk) << outcome.messages;
  }

  TestFolder folder_;
};

TEST_F(PlayScriptRun, TheGameStartsAtTheFirstCommandThatIsNotASetting) {
  // Frame 0 runs at the start, so the first expectation already sees one frame.
  pass(
      "set field Probe.count 4\n"
      "expect field Probe.frames 1\n"
      "expect field Probe.count 4\n"
      "expect scene Boot\n"
      "frames 2\n"
      "expect field Probe.frames 3\n"
      "wait 0.5\n"
      "expect field Probe.frames 33\n"
      "wait 0.0083\n"  // rounds to no frame at all
      "expect field Probe.frames 33\n");
}

TEST_F(PlayScriptRun, ActionsReachTheGameAsAPlayerWould) {
  pass(
      "call Probe.add 5\n"
      "call Probe.add -2\n"
      "expect field Probe.count 3\n"
      "call Probe.say \"two words\"\n"
      "expect field Probe.label \"two words\"\n"
      "expect log \"Probe says two words\"\n"
      "tap Root/Door\n"
      "tap Probe.button\n"
      "expect field Probe.pokes 2\n"
      // Neither an inactive nor a non-interactable button reacts, and neither is an error.
      "tap Root/Locked\n"
      "expect interactable Root/Locked false\n"
      "trigger enter Probe Pick\n"
      "expect field Probe.lastTag \"0:Pick\"\n"
      "trigger exit Probe \"Drop Zone\"\n"
      "expect field Probe.lastTag \"2:Drop Zone\"\n"
      "drag begin Root\n"
      "drag move Root 3 -4\n"
      "expect field Probe.lastDrag \"1:3,-4\"\n"
      "drag end Root\n"
      "expect field Probe.lastDrag \"2:0,0\"\n"
      "app background\n"
      "app return\n"
      "expect field Probe.pauses 11\n"
      "pointer down\n"
      "pointer move 2.5 -1\n"
      "expect field Probe.pointer [true, 2.5, -1]\n"
      "frames 1\n"
      "expect field Probe.pointer [true, 0, 0]\n"
      "pointer up\n"
      "frames 1\n"
      "expect field Probe.pointer [false, 0, 0]\n"
      "call Probe.openSite\n"
      "expect url \"https://example.org/two words\"\n"
      "call Probe.goMenu\n"
      "expect scene 0\n"
      "frames 1\n"
      "expect scene Menu\n");
}

TEST_F(PlayScriptRun, ExpectationsReadTheSceneThroughEveryFormOfReference) {
  pass(
      "expect active Root/Panel false\n"
      "expect active Probe.target false\n"
      "expect active Probe.items[0] true\n"
      "expect text Probe.target.child(0) \"hello\"\n"
      "expect text Root/Panel/Label \"hello\"\n"
      "expect active Root/Panel/Label false\n"  // its parent is off
      "expect text Root.child(0) \"Open\"\n"
      "expect fill Root/Bar 0.25\n"
      "expect playing Root/Music false\n"
      "expect timescale 1\n"
      "expect volume 1\n"
      "expect field Probe.speed 1.00001\n"  // numbers agree within 1e-4
      "expect field Probe.items [\"Root/Door\", \"Root/Panel\"]\n"
      "expect field Probe.shared 0\n");
}

struct Failure {
  const char* script;
  int line;
  const char* message;  // a part of the message
};

TEST_F(PlayScriptRun, AFailedExpectationStopsTheRunWithItsLineAndWhatWasFound) {
  const std::vector<Failure> cases = {
      {"frames 1\nexpect field Probe.frames 3\nframes 1\n", 2, "expected Probe.frames = 3, found 2"},
      {"expect field Probe.speed 1.001\n", 1, "found 1"},
      {"expect text Root/Panel/Label \"bye\"\n", 1, "to show \"bye\", found \"hello\""},
      {"expect active Root/Door false\n", 1, "expected Root/Door active false, found true"},
      {"expect scene Menu\n", 1, "expected scene 1 (Menu), found scene 0 (Boot)"},
      {"expect key Coins 3\n", 1, "expected \"Coins\" = 3, found 0 (no such key)"},
      {"expect url \"https://example.org/\"\n", 1, "found none opened"},
      {"call Probe.say \"a\"\nexpect log \"says a\"\nexpect log \"says a\"\n", 3,
       "since the last expect log"},
      {"call Probe.say \"b\"\nexpect nolog \"says b\"\n", 2, "found \"Probe says b\""},
      // Names that find nothing in the scene are the game's state, not the script's grammar.
      {"tap Root/Nowhere\n", 1, "no object \"Root/Nowhere\""},
      {"tap Root/Bar\n", 1, "is not a button"},
      {"expect text Root.child(9) \"x\"\n", 1, "no child 9"},
      {"expect playing Root/Door true\n", 1, "has no sound source"},
      {"expect fill Root/Music 1\n", 1, "has no UI element"},
      {"call Probe.goMenu\nframes 1\ncall Probe.poke\n", 0, ""},  // one Probe in the menu too: passes
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome outcome = run(c.script);
    if (c.line == 0) {
      EXPECT_EQ(outcome.status, kExitOk) << outcome.messages;
      continue;
    }
    EXPECT_EQ(outcome.status, kExitExpectationFailed);
    EXPECT_NE(outcome.messages.find("test.play:" + std::to_string(c.line) + ": "), std::string::npos)
        << outcome.messages;
    EXPECT_NE(outcome.messages.find(c.message), std::string::npos) << outcome.messages;
  }
}

// A level with a road: 8 m wide along +z for 100 m, a marker on it and one beside it; a stand-in for
// the bus outside any level, which is measured against the road of the level being played. The menu
// has no road at all.
TEST_F(PlayScriptRun, TheRoadExpectationsTellOnFromOffTheLevelsRoad) {
  std::string road;
  for (int z = 0; z <= 100; z += 5)
    road += (z ? ", " : "") + std::string("[0, 0, ") + std::to_string(z) + ", 8, 0, \"asphalt\"]";
  folder_.writeScene("Boot.json",
                     R"({"objects": [{"name": "Levels", "children": [{"name": "Level0", "children": [)"
                     R"({"name": "Route", "route": {"road": [)" +
                         road +
                         R"(], "terrain": {"margin": 50, "cell": 4}}},)"
                         R"({"name": "OnRoad", "position": [3.5, 0, 20]},)"
                         R"({"name": "OffRoad", "position": [6, 0, 20]}]}]},)"
                         R"({"name": "Bus", "position": [-4.5, 1, 60]}]})");
  pass("expect on-road Levels/Level0/OnRoad\nexpect off-road Levels/Level0/OffRoad\nexpect off-road Bus\n");
  const std::vector<Failure> cases = {
      {"expect on-road Levels/Level0/OffRoad\n", 1,
       "expected Levels/Level0/OffRoad on the road, found 6.00 m right of the centreline at 20.0 m along it, "
       "the road 8.0 m wide there"},
      {"expect off-road Levels/Level0/OnRoad\n", 1, "found 3.50 m right of the centreline"},
      {"expect on-road Bus\n", 1, "found 4.50 m left of the centreline at 60.0 m along it"},
      {"load Menu\nexpect on-road Root/Door\n", 2, "expected Root/Door on a level with a route, found none"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome outcome = run(c.script);
    EXPECT_EQ(outcome.status, kExitExpectationFailed);
    EXPECT_NE(outcome.messages.find("test.play:" + std::to_string(c.line) + ": "), std::string::npos)
        << outcome.messages;
    EXPECT_NE(outcome.messages.find(c.message), std::string::npos) << outcome.messages;
  }
}

TEST_F(PlayScriptRun, AComponentNamedByClassMustBeTheOnlyLiveOne) {
  nlohmann::json twice = probeScene("Boot");
  twice["objects"].push_back({{"name", "Second"}, {"components", {{{"class", "Probe"}}}}});
  folder_.writeScene("Boot.json", twice);
  const Outcome outcome = run("call Probe.poke\n");
  EXPECT_EQ(outcome.status, kExitExpectationFailed);
  EXPECT_NE(outcome.messages.find("expected one live Probe, found 2"), std::string::npos) << outcome.messages;

  folder_.writeScene("Boot.json", testing::emptyScene("Boot"));
  const Outcome none = run("expect field Probe.count 0\n");
  EXPECT_EQ(none.status, kExitExpectationFailed);
  EXPECT_NE(none.messages.find("expected one live Probe, found none"), std::string::npos) << none.messages;
  // A class-wide field is read without any component.
  EXPECT_EQ(run("expect field Probe.shared 0\n").status, kExitOk);
}

TEST_F(PlayScriptRun, AMalformedScriptRunsNothing) {
  const Outcome outcome = run("set store Coins 5\nframes 1\nframes x\n");
  EXPECT_EQ(outcome.status, kExitBadScript);
  EXPECT_NE(outcome.messages.find("test.play:3: "), std::string::npos) << outcome.messages;
  // Not one frame ran: no life started, so there is no log and no save.
  EXPECT_FALSE(std::filesystem::exists(folder_.logFile()));
  EXPECT_TRUE(folder_.saveIsEmpty());
}

// A module that keeps a file of its own in the data folder, as the SDK layers do.
class FileKeepingModule : public HostModule {
 public:
  void configure(GameHost& host) override {
    TestFolder::write(host.settings().dataDir / "module.json", "{}");
  }
};

TEST_F(PlayScriptRun, BadSceneDataStopsTheRunBeforeTheDataFolderIsTouched) {
  nlohmann::json bad = probeScene("Menu");
  bad["objects"][0]["components"][0]["fields"]["count"] = "many";
  folder_.writeScene("Menu.json", bad);
  std::vector<std::unique_ptr<HostModule>> modules;
  modules.push_back(std::make_unique<FileKeepingModule>());
  const Outcome outcome = run("set store Coins 5\nframes 10\n", std::move(modules));
  EXPECT_EQ(outcome.status, kExitBadData);
  EXPECT_NE(outcome.messages.find("Menu.json: at /objects/0/components/0/fields/count: expected an integer"),
            std::string::npos)
      << outcome.messages;
  // Neither the save nor a module's own files: modules are configured only once the scenes are good.
  EXPECT_TRUE(folder_.saveIsEmpty());
}

TEST_F(PlayScriptRun, FieldSettingsApplyWhereverTheClassIsLoadedAndTheScriptHasTheLastWord) {
  folder_.writeFields({{"Probe", {{"count", 7}, {"label", "from config"}}}});
  pass(
      "set field Probe.label \"from script\"\n"
      "expect field Probe.count 7\n"
      "expect field Probe.label \"from script\"\n"
      "call Probe.goMenu\n"
      "frames 1\n"
      "expect scene Menu\n"
      "expect field Probe.count 7\n");
}

TEST_F(PlayScriptRun, BadFieldSettingsAreRefusedWithFileAndPlace) {
  struct Case {
    nlohmann::json fields;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{{"Nobody", {{"count", 1}}}}, "fields.json: at /Nobody: unknown component class \"Nobody\""},
      {{{"Probe", {{"colour", 1}}}}, "fields.json: at /Probe/colour: Probe has no field \"colour\""},
      {{{"Probe", {{"count", "one"}}}}, "fields.json: at /Probe/count: expected an integer"},
      {{{"Probe", {{"frames", 1}}}}, "fields.json: at /Probe/frames: \"frames\" is state"},
      {{{"Probe", 3}}, "fields.json: at /Probe: expected an object of field values"},
      {nlohmann::json::array(), "fields.json: at /: expected an object of classes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    folder_.writeFields(c.fields);
    const Outcome outcome = run("set store Coins 5\nframes 1\n");
    EXPECT_EQ(outcome.status, kExitBadData);
    EXPECT_NE(outcome.messages.find(c.message), std::string::npos) << outcome.messages;
    EXPECT_TRUE(folder_.saveIsEmpty());
  }
  std::filesystem::remove(folder_.assets() / "config" / "fields.json");
  const Outcome missing = run("frames 1\n");
  EXPECT_EQ(missing.status, kExitBadData);
  EXPECT_NE(missing.messages.find("fields.json: at /: cannot open the file"), std::string::npos)
      << missing.messages;
}

// Text the JSON reader refuses, in a scene file and in the field settings alike: each is named with
// its file and a byte (the bracket that goes one level too deep, the last digit of a number past the
// range of a double), before anything is written to the save.
TEST_F(PlayScriptRun, SceneAndSettingsTextTooDeepOrOutOfRangeIsRefusedWithFileAndPlace) {
  const std::string deep = std::string(65, '[') + std::string(65, ']');
  struct Case {
    const char* file;  // under the assets folder
    std::string text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"scenes/Menu.json", "{\"name\": \"Menu\", \"objects\": " + deep + "}",
       "Menu.json: at byte 92: nested deeper than 64 levels"},
      {"scenes/Menu.json", "{\"objects\": [{\"name\": \"A\", \"position\": [1e309, 0, 0]}]}",
       "Menu.json: at byte 45: number 1e309 is past the range of a double"},
      {"config/fields.json", "{\"Probe\": {\"numbers\": " + deep + "}}",
       "fields.json: at byte 85: nested deeper than 64 levels"},
      {"config/fields.json", "{\"Probe\": {\"speed\": 1e309}}",
       "fields.json: at byte 25: number 1e309 is past the range of a double"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    folder_.writeScene("Menu.json", probeScene("Menu"));
    folder_.writeFields(nlohmann::json::object());
    TestFolder::write(folder_.assets() / c.file, c.text);
    const Outcome outcome = run("set store Coins 5\nframes 1\n");
    EXPECT_EQ(outcome.status, kExitBadData);
    EXPECT_NE(outcome.messages.find(c.message), std::string::npos) << outcome.messages;
    EXPECT_TRUE(folder_.saveIsEmpty());
  }
}

TEST_F(PlayScriptRun, ASettingsListPastItsCapIsRefusedWithFileAndPlace) {
  nlohmann::json numbers = nlohmann::json::array();
  for (std::size_t i = 0; i < host::FieldSettings::kMaxListLength; ++i) numbers.push_back(1);
  folder_.writeFields({{"Probe", {{"numbers", numbers}}}});
  pass("frames 1\n");
  numbers.push_back(1);
  folder_.writeFields({{"Probe", {{"numbers", numbers}}}});
  const Outcome outcome = run("frames 1\n");
  EXPECT_EQ(outcome.status, kExitBadData);
  EXPECT_NE(outcome.messages.find(
                "fields.json: at /Probe/numbers: a list of 257 entries; settings take at most 256"),
            std::string::npos)
      << outcome.messages;
}

TEST_F(PlayScriptRun, RestartKeepsWhatItsFramesMadeDurableAndNothingElse) {
  // The next life boots from the boot scene, though the last one had gone on to the menu.
  pass(
      "set store Coins 40\n"
      "call Probe.save 6\n"
      "frames 1\n"
      "call Probe.goMenu\n"
      "call Probe.save 9\n"
      "frames 1\n"
      "expect scene Menu\n"
      "restart\n"
      "expect scene Boot\n"
      "expect field Probe.frames 1\n"
      "expect key Coins 40\n"
      "expect key Saved 9\n");
  // A write in the frame that the kill cuts short is lost: only the end of a frame makes it durable.
  pass(
      "call Probe.save 6\n"
      "frames 1\n"
      "call Probe.save 9\n"
      "expect key Saved 9\n"
      "restart\n"
      "expect key Saved 6\n");
}

TEST_F(PlayScriptRun, DeviceAndFieldSettingsCarryIntoEveryLife) {
  pass(
      "set ram 1024\n"
      "set field Probe.count 12\n"
      "net none\n"
      "expect field Probe.online false\n"
      "net carrier\n"
      "restart\n"
      "expect field Probe.ram 1024\n"
      "expect field Probe.count 12\n"
      "expect field Probe.online true\n"
      "net none\n"
      "restart\n"
      "expect field Probe.online false\n"
      "restart\n"
      "expect field Probe.online false\n");
}

TEST_F(PlayScriptRun, EveryLifeAppendsToTheLogFileAndALaterFailureIsTheRunsResult) {
  const Outcome outcome =
      run("call Probe.say \"first life\"\n"
          "restart\n"
          "call Probe.say \"second life\"\n"
          "expect log \"first life\"\n");
  // The in-memory log of a life starts empty: the first life's lines are only in the file.
  EXPECT_EQ(outcome.status, kExitExpectationFailed);
  EXPECT_NE(outcome.messages.find("test.play:4: "), std::string::npos) << outcome.messages;
  const std::string log = TestFolder::read(folder_.logFile());
  const auto first = log.find("Probe says first life");
  const auto second = log.find("Probe says second life");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second);
}

TEST_F(PlayScriptRun, ARestartAsTheLastLineStillBootsTheNextLife) {
  pass("call Probe.save 3\nframes 1\nrestart\n");
  EXPECT_FALSE(folder_.saveIsEmpty());
}

TEST_F(PlayScriptRun, WhatEveryLifePlayedIsSummedAndAFailedLifeStillCounts) {
  // Each life runs its first frame at the start, at time 0; `wait 1` is 60 more headless frames.
  ScriptRunner runner(probeHostSettings(folder_), {}, {});
  ::testing::internal::CaptureStderr();
  const int status = runner.run("wait 1\nrestart\nframes 9\nexpect field Probe.frames 0\n", "test.play");
  const std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, kExitExpectationFailed) << messages;
  EXPECT_EQ(runner.played().frames, 61 + 10);
  EXPECT_NEAR(runner.played().seconds, (60 + 9) / 60.0, 1e-6);
}

// A module that counts its hooks and adds a command of its own.
class CountingModule : public HostModule, public engine::FrameListener {
 public:
  void configure(GameHost& host) override {
    configuredBeforeBoot = host.engine().scenes().activeSceneIndex() < 0;
    host.engine().addListener(static_cast<engine::FrameListener&>(*this));
  }
  void afterFrame(engine::Engine& engine) override {
    lastFrameSeen = engine.clock().frameCount();
    ++afterFrames;
  }

  bool configuredBeforeBoot = false;
  long long lastFrameSeen = -1;
  int afterFrames = 0;
};

// Its command finds it through the host, as the game's module commands do.
void addCountingCommands(CommandTable& table) {
  table.add({.phrase = "expect hooks", .usage = "expect hooks N", .compile = [](ArgReader& args) -> Step {
               const auto expected = args.integer("the number of after-frame calls", 0, 1 << 30);
               return [expected](ScriptContext& ctx) {
                 const CountingModule& m = moduleOf<CountingModule>(ctx);
                 if (!m.configuredBeforeBoot) ctx.fail("configure before the boot scene", "after it");
                 if (m.afterFrames != expected)
                   ctx.fail(std::to_string(expected), std::to_string(m.afterFrames));
                 if (m.lastFrameSeen != ctx.engine().clock().frameCount())
                   ctx.fail("the hook after the frame", "before");
               };
             }});
}

ModuleCommands countingCommands() {
  ModuleCommands commands;
  commands.on<CountingModule>(addCountingCommands);
  return commands;
}

TEST_F(PlayScriptRun, ModulesConfigureFirstRunAfterEveryFrameAndAddCommands) {
  std::vector<std::unique_ptr<HostModule>> modules;
  modules.push_back(std::make_unique<CountingModule>());
  const Outcome outcome = run("expect hooks 1\nframes 4\nexpect hooks 5\nrestart\nexpect hooks 1\n",
                              std::move(modules), countingCommands());
  EXPECT_EQ(outcome.status, kExitOk) << outcome.messages;

  // A module's commands are checked with the rest of the script.
  std::vector<std::unique_ptr<HostModule>> again;
  again.push_back(std::make_unique<CountingModule>());
  const Outcome bad = run("frames 1\nexpect hooks many\n", std::move(again), countingCommands());
  EXPECT_EQ(bad.status, kExitBadScript);
  EXPECT_NE(bad.messages.find("test.play:2: "), std::string::npos) << bad.messages;
}

// Spoils a scene file while the game runs, after the start-up found every scene good.
class SceneSpoiler : public HostModule {
 public:
  explicit SceneSpoiler(std::filesystem::path folder) : scenes(std::move(folder)) {}
  std::filesystem::path scenes;
};

ModuleCommands spoilerCommands() {
  ModuleCommands commands;
  commands.on<SceneSpoiler>([](CommandTable& table) {
    table.add({.phrase = "spoil", .usage = "spoil FILE", .compile = [](ArgReader& args) -> Step {
                 const std::string file = args.name("the scene file");
                 return [file](ScriptContext& ctx) {
                   TestFolder::write(moduleOf<SceneSpoiler>(ctx).scenes / file, "{\"objects\": 3}");
                 };
               }});
  });
  return commands;
}

TEST_F(PlayScriptRun, ASceneThatFailsToLoadDuringPlayStopsTheRunAsBadData) {
  std::vector<std::unique_ptr<HostModule>> modules;
  modules.push_back(std::make_unique<SceneSpoiler>(folder_.assets() / "scenes"));
  const Outcome outcome = run("spoil Menu.json\ncall Probe.goMenu\nframes 1\nexpect scene Menu\n",
                              std::move(modules), spoilerCommands());
  EXPECT_EQ(outcome.status, kExitBadData);
  EXPECT_NE(outcome.messages.find("test.play:3: frames 1: the engine failed"), std::string::npos)
      << outcome.messages;
  EXPECT_NE(TestFolder::read(folder_.logFile()).find("Menu.json"), std::string::npos)
      << "the log says which scene was refused";
}

}  // namespace
}  // namespace script
