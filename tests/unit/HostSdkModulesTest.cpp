// The SDK host modules (ad network, consent, crash reports): how they layer their settings files and
// the command line, how they refuse bad settings, how consent ends up on record, and their play-script
// commands on the real program.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/SceneDataError.h"
#include "host/AdNetworkModule.h"
#include "host/ConsentHostModule.h"
#include "host/FieldSettings.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "sdk/local/ads/SimulatedAdNetwork.h"
#include "tests/unit/ScriptProbe.h"

namespace script {
namespace {

using host::AdNetworkModule;
using host::ConsentHostModule;
using host::GameHost;
using host::GameHostSettings;
using nlohmann::json;
using sdk::ads::AdFormat;
using testworld::TestFolder;

// Runs the game's SDK modules against a folder that holds nothing but empty scenes and the
// settings files a test writes. A test goes one of two ways: host() builds the program's host in
// this process, so settings can be read back and exceptions caught, while play() starts the real
// binary and leaves only an exit status and its error output. Settings files must be written
// before start() or play(), since that is when they are read. Options are parsed earlier, inside
// host() itself, so a bad option throws there and a bad file throws from start().
class SdkHostModules : public ::testing::Test {
 protected:
  SdkHostModules() {
    for (const char* name : {"Boot", "Menu", "HolderBus", "HolderBusSnow", "GamePlay"}) {
      folder_.writeScene(std::string(name) + ".json", testing::emptyScene(name));
    }
  }

  // Writes to the assets folder that both host() and play() point at, so one call serves either
  // way of running. A second call with the same name replaces the earlier settings.
  void writeConfig(const std::string& file, const json& value) const {
    TestFolder::write(folder_.assets() / "config" / file, value.dump());
  }

  // A host with the game's classes, scene list and modules, its command line given.
  std::unique_ptr<GameHost> host(std::vector<std::string> args = {}) {
    // The modules outlive the parser: `app` ends with this function, while the modules, holding
    // what was parsed, move into the host.
    auto modules = host::gameModules();
    CLI::App app;
    // Options have to be registered before the parse, because CLI11 throws on an argument it does
    // not know.
    for (const auto& m : modules) m->addOptions(app);
    // CLI11 takes the first entry of argv as the program's name, so without this the first real
    // option would be skipped. It also has to come before the loop, as argv points into these
    // strings and an insert could move them.
    args.insert(args.begin(), "busgame");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    app.parse(static_cast<int>(argv.size()), argv.data());
    GameHostSettings settings = GameHostSettings::forGame();
    settings.assets = folder_.assets();
    settings.dataDir = folder_.data();
    settings.logToStderr = false;
    return std::make_unique<GameHost>(std::move(settings), std::move(modules));
  }

  struct Outcome {
    int status;
    std::string err;
  };
  // Returns the program's exit status and what it wrote to stderr; stdout is dropped. The data
  // folder is the fixture's own, so several runs in one test share whatever the program saves
  // there.
  Outcome play(const std::string& script) const {
    const auto file = folder_.root() / "test.play";
    const auto errFile = folder_.root() / "stderr.txt";
    TestFolder::write(file, script);
    const std::string command = std::string(BUSGAME_BINARY) + " --headless --script " + file.string() +
                                " --data-dir " + folder_.data().string() + " --assets " +
                                folder_.assets().string() + " >/dev/null 2>" + errFile.string();
    // Waits for the program to end, so the error file is complete when it is read below.
    const int raw = std::system(command.c_str());
    // system() gives a wait status, not an exit code, so it has to be unpacked. A shell that did
    // not exit normally gives -1, which matches no status expected here.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, TestFolder::read(errFile)};
  }

  // GoogleTest builds a new fixture for each test, but cases looped over inside one test share
  // this folder, so they must clear what would disturb the next one.
  TestFolder folder_;
};

TEST_F(SdkHostModules, TheCommandLineGoesOverTheSettingsFile) {
  // The file and the options overlap on purpose: initDelay goes from 1 to 3 and banner from off to
  // on, while latency is given here only and stays 2.
  writeConfig("adnetwork.json", {{"latency", 2.0}, {"initDelay", 1.0}, {"fill", {{"banner", false}}}});
  auto h =
      host({"--ads-fill", "banner=on", "--ads-fill", "interstitial=off", "--ads-init", "3", "--ads-offline"});
  h->start();
  const auto settings = h->module<AdNetworkModule>()->network()->settings();
  EXPECT_DOUBLE_EQ(settings.latency, 2.0);
  EXPECT_DOUBLE_EQ(settings.initDelay, 3.0);
  EXPECT_TRUE(settings.fills(AdFormat::Banner));
  EXPECT_FALSE(settings.fills(AdFormat::Interstitial));
  // Rewarded is named in neither place, so this is the default, and it shows that a fill setting
  // for one format leaves the others alone.
  EXPECT_TRUE(settings.fills(AdFormat::Rewarded));
  EXPECT_TRUE(settings.offline);
  // The game finds its ad SDK through the services, so it must be the very object the module
  // configured.
  EXPECT_EQ(h->engine().services().get<sdk::ads::AdsSdk>(), h->module<AdNetworkModule>()->network());
}

TEST_F(SdkHostModules, BadSettingsNameTheFileAndThePlace) {
  struct Case {
    const char* file;
    json value;
    const char* mentioned;  // in the reason or the place
  };
  // Three kinds of mistake: a value out of range or of the wrong type (1 is not taken for true), a
  // word outside the list, and a misspelt member such as "outcom", which is refused rather than
  // ignored.
  const std::vector<Case> cases = {
      {"adnetwork.json", {{"latency", -1}}, "latency"},
      {"adnetwork.json", {{"fill", {{"banners", true}}}}, "banners"},
      {"consent.json", {{"outcome", "maybe"}}, "outcome"},
      {"consent.json", {{"formRequired", 1}}, "formRequired"},
      {"consent.json", {{"outcom", "ok"}}, "outcom"},
      {"crash.json", {{"dependencyStatus", "Gone"}}, "dependencyStatus"},
      // The window's controls are read when the game starts too, not at the first picture.
      {"controls.json", {{"gas", {{"anchor", "stretch"}}}}, "/gas/anchor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.value.dump());
    // A bad file left by the previous case could be the one that stops start(), and the wrong file
    // would be named.
    for (const char* other : {"adnetwork.json", "consent.json", "crash.json", "controls.json"}) {
      std::filesystem::remove(folder_.assets() / "config" / other);
    }
    writeConfig(c.file, c.value);
    auto h = host();
    try {
      h->start();
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneDataError& e) {
      EXPECT_EQ(e.file(), std::string("config/") + c.file);
      // Place and reason are searched together because the member at fault may be named in either
      // one.
      EXPECT_NE((e.where() + e.reason()).find(c.mentioned), std::string::npos) << e.what();
    }
  }
}

// The settings files are read like every other JSON file of the game: text it refuses is named with
// the file and the byte, a value with the file and its member.
TEST_F(SdkHostModules, SettingsTextOutOfRangeOrTooDeepIsRefusedWithFileAndPlace) {
  struct Case {
    const char* file;
    std::string text;
    const char* where;
    const char* reason;  // a part of it
  };
  // Bytes count from 1. In the first text the number fills bytes 13 to 17, and its last byte is
  // reported; 1e309 is past the largest double. In the second the brackets start at byte 13 and
  // the object itself is level 1, so the 64th bracket, at 13 + 63 = 76, opens level 65. Text that
  // parses but holds a bad value is placed by JSON pointer instead, which is empty for the
  // document's root.
  const std::vector<Case> cases = {
      {"adnetwork.json", "{\"latency\": 1e309}", "byte 17", "1e309"},
      {"consent.json", "{\"outcome\": " + std::string(65, '[') + std::string(65, ']') + "}", "byte 76",
       "nested deeper than 64 levels"},
      {"crash.json", "[\"Available\"]", "", "expected an object"},
      {"adnetwork.json", "{\"latency\": -1}", "/latency", "'latency' must be"},
      {"adnetwork.json", "{\"fill\": {\"video\": true}}", "/fill/video", "'fill.video'"},
      {"consent.json", "{\"outcome\": \"" + std::string(5000, 'x') + "\"}", "/outcome", "xxx..."},
  };
  for (const Case& c : cases) {
    // Cut short, as one case holds 5000 letters.
    SCOPED_TRACE(c.text.substr(0, 80));
    for (const char* other : {"adnetwork.json", "consent.json", "crash.json"}) {
      std::filesystem::remove(folder_.assets() / "config" / other);
    }
    TestFolder::write(folder_.assets() / "config" / c.file, c.text);
    auto h = host();
    try {
      h->start();
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneDataError& e) {
      EXPECT_EQ(e.file(), std::string("config/") + c.file);
      EXPECT_EQ(e.where(), c.where) << e.what();
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
      // The 5000-letter outcome is what tests this: its quote has to be cut, ending in dots.
      EXPECT_LT(e.reason().size(), 200u) << "a bad value is quoted in short";
    }
  }
}

// The second ad manager's banners come from the field settings: a list no game needs is refused
// before the first frame, rather than costing seconds of it.
TEST_F(SdkHostModules, ABannerListPastTheCapIsRefusedWithFileAndPlace) {
  json banners = json::array();
  // The `<=` makes one entry more than the cap, 257 for the cap of 256 that the message below
  // spells out. That number is written by hand, so it must change along with kMaxListLength.
  for (std::size_t i = 0; i <= host::FieldSettings::kMaxListLength; ++i) {
    banners.push_back({{"BannerId", ""}, {"BannerPosition", 1}, {"adSize", 4}, {"isAlwaysShowingAd", false}});
  }
  writeConfig("fields.json", {{"AdmobAdManager", {{"banner", banners}}}});
  auto h = host();
  try {
    h->start();
    ADD_FAILURE() << "accepted";
  } catch (const engine::SceneDataError& e) {
    EXPECT_NE(e.file().find("fields.json"), std::string::npos) << e.what();
    // The place is the list itself, not the entry that went over.
    EXPECT_EQ(e.where(), "/AdmobAdManager/banner");
    EXPECT_NE(e.reason().find("at most 256"), std::string::npos) << e.what();
  }
  // One entry fewer is exactly the cap, which is still accepted.
  banners.erase(banners.begin());
  writeConfig("fields.json", {{"AdmobAdManager", {{"banner", banners}}}});
  EXPECT_NO_THROW(host()->start());
}

// A format reads the same in the settings file, on the command line and in a script: every word of
// its table, written or alias; an unknown one is refused with the words it could have been.
TEST_F(SdkHostModules, EveryReaderTakesTheFormatWordsOfTheOneTable) {
  const auto& names = sdk::ads::kAdFormatNames;
  for (const auto& e : names.entries()) {
    const std::string word(e.word);
    SCOPED_TRACE(word);
    // The word is set to false because an unnamed format may fill by default; a true here could
    // pass without the word having been read.
    writeConfig("adnetwork.json", {{"fill", {{word, false}}}});
    auto fromFile = host();
    fromFile->start();
    EXPECT_FALSE(fromFile->module<AdNetworkModule>()->network()->settings().fills(e.value));
    // With the file gone, the fill checked next can only come from the command line.
    std::filesystem::remove(folder_.assets() / "config" / "adnetwork.json");

    auto fromLine = host({"--ads-fill", word + "=off"});
    fromLine->start();
    EXPECT_FALSE(fromLine->module<AdNetworkModule>()->network()->settings().fills(e.value));

    const Outcome fromScript = play("set ads fill " + word + " off\nframes 1\n");
    EXPECT_EQ(fromScript.status, 0) << fromScript.err;
  }

  writeConfig("adnetwork.json", {{"fill", {{"video", false}}}});
  try {
    host()->start();
    ADD_FAILURE() << "the settings file took \"video\"";
  } catch (const engine::SceneDataError& e) {
    EXPECT_NE(e.reason().find(names.wordList()), std::string::npos) << e.what();
  }
  std::filesystem::remove(folder_.assets() / "config" / "adnetwork.json");
  try {
    // Throws while parsing, so no host is built and start() is not needed.
    host({"--ads-fill", "video=off"});
    ADD_FAILURE() << "the command line took \"video\"";
  } catch (const CLI::ParseError& e) {
    EXPECT_NE(std::string(e.what()).find(names.wordList(", ")), std::string::npos) << e.what();
  }
  // A script takes "all" besides the table's words, so its message adds that to the list. Status 2
  // marks a script refused for what it says.
  const Outcome fromScript = play("ads fill video off\n");
  EXPECT_EQ(fromScript.status, 2);
  EXPECT_NE(fromScript.err.find("expected " + names.wordList("|", "|") + "|all, found \"video\""),
            std::string::npos)
      << fromScript.err;
}

// The second ad manager's banner list may name a position and a size by word or by the old number.
TEST_F(SdkHostModules, ABannerPositionAndSizeLoadByWordOrByNumber) {
  // One entry uses words and the other numbers, so both spellings must work within the same list.
  // Neither gives isAlwaysShowingAd, which may be left out.
  writeConfig(
      "fields.json",
      {{"AdmobAdManager",
        {{"banner", json::array({{{"BannerId", ""}, {"BannerPosition", "top-left"}, {"adSize", "rectangle"}},
                                 {{"BannerId", ""}, {"BannerPosition", 5}, {"adSize", 4}}})}}}});
  EXPECT_NO_THROW(host()->start());
  writeConfig(
      "fields.json",
      {{"AdmobAdManager", {{"banner", json::array({{{"BannerId", ""}, {"BannerPosition", "middle"}}})}}}});
  try {
    host()->start();
    ADD_FAILURE() << "accepted";
  } catch (const engine::SceneDataError& e) {
    // The pointer goes down to the entry's index, 0 for the first banner, and then the member.
    EXPECT_EQ(e.where(), "/AdmobAdManager/banner/0/BannerPosition") << e.what();
    EXPECT_NE(e.reason().find(sdk::ads::kAdPositionNames.wordList()), std::string::npos) << e.what();
  }
}

// The three bad options fail differently: a state that is neither on nor off, an unknown format,
// and no "=" at all. The word "all" is accepted here in place of a format.
TEST_F(SdkHostModules, AFillOptionThatIsNotFormatOnOrOffIsABadCommandLine) {
  for (const char* option : {"banner=maybe", "video=on", "banner"}) {
    SCOPED_TRACE(option);
    EXPECT_THROW(host({"--ads-fill", option}), CLI::ParseError);
  }
  EXPECT_NO_THROW(host({"--ads-fill", "all=off"}));
}

// Without a form the configured answer is already on record, so a first run shows none; with one,
// the first run asks and the configured outcome answers.
TEST_F(SdkHostModules, ConsentIsOnRecordOrAskedForAsConfigured) {
  struct Case {
    const char* outcome;
    bool formRequired;
    bool adsAllowed;
    int forms;
  };
  for (const Case& c : std::vector<Case>{{"ok", false, true, 0},
                                         {"deny", false, false, 0},
                                         {"ok", true, true, 1},
                                         {"deny", true, false, 1}}) {
    SCOPED_TRACE(std::string(c.outcome) + (c.formRequired ? " with a form" : " without a form"));
    // An answer saved by an earlier case would count as on record and keep the form from showing,
    // so each case starts with an empty data folder, emptied before the host is built.
    std::filesystem::remove_all(folder_.data());
    std::filesystem::create_directories(folder_.data());
    writeConfig("consent.json", {{"outcome", c.outcome}, {"formRequired", c.formRequired}});
    auto h = host();
    h->start();
    sdk::consent::LocalConsentModule& consent = *h->module<ConsentHostModule>()->consent();
    // The update comes before the form is asked for. Both callbacks ignore their argument, and no
    // frame runs in between, so the answer has to be in place as soon as the second call returns.
    consent.update({}, [](auto) {});
    consent.loadAndShowConsentFormIfRequired([](auto) {});
    EXPECT_EQ(consent.canRequestAds(), c.adsAllowed);
    EXPECT_EQ(consent.formsShown(), c.forms);
  }
}

// Status 0 is a script that ran through, 1 a well-formed command that does not fit the state of
// the game, and 2 a command that is badly written or stands where it may not.
TEST_F(SdkHostModules, CommandsFailWhereTheScriptHasLostTrackOfTheGame) {
  struct Case {
    const char* what;
    const char* script;
    int status;
  };
  // A count is a plain number or a bound such as "<=0" or ">=1", so "=1" is refused. The `set`
  // commands belong before the first frame: "set consent ok" after "frames 1" gives 2, while the
  // same kind of line ahead of it passes.
  const std::vector<Case> cases = {
      {"a count within its bound", "frames 1\nexpect requests all <=0\nexpect requests banner 0\n", 0},
      {"a count short of its bound", "frames 1\nexpect requests interstitial >=1\n", 1},
      {"closing an ad that is not there", "frames 1\nads close\n", 1},
      {"nothing on screen", "frames 1\nexpect showing none\nexpect banner top-left standard none\n", 0},
      {"a setting before the start and during play",
       "set ads fill all off\nset consent deny\nads latency 0\n", 0},
      {"a unit given to all formats", "expect requests all some-unit 1\n", 2},
      {"banners are not full-screen", "expect showing banner\n", 2},
      {"an unknown format", "ads fill video on\n", 2},
      {"an unknown dependency status", "crash-deps Broken\n", 2},
      {"a count that is no number", "expect requests banner =1\n", 2},
      {"a set twin after the start", "frames 1\nset consent ok\n", 2},
      {"tapping a consent form that is not there", "frames 1\nconsent tap \"Consent\"\n", 1},
      {"a consent form expected where there is none", "frames 1\nexpect consent form \"Your privacy\"\n", 1},
      {"no form, as expected", "set consent form on\nframes 1\nexpect consent form none\n", 0},
      {"a control named by a word, not a text", "consent tap Consent\n", 2},
      {"a consent answer that is no word of the list", "expect consent answer maybe\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = play(c.script);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
  }
}

}  // namespace
}  // namespace script
