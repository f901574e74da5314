// The real program on a temporary game folder with scenes that need no game class: its exit
// statuses, the default data folder, and a restart that really kills a process.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/unit/ScriptProbe.h"

namespace script {
namespace {

using testworld::TestFolder;

class PlayScriptBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Boot", "Menu", "HolderBus", "HolderBusSnow", "GamePlay"}) {
      nlohmann::json scene = testing::emptyScene(name);
      scene["objects"][0]["children"] = {{{"name", "Title"}, {"ui", {{"kind", "text"}, {"text", name}}}}};
      folder_.writeScene(std::string(name) + ".json", scene);
    }
  }

  struct Outcome {
    int status;
    std::string err;
  };

  // Runs the program with `args` (and the environment prefix `env`); stderr is kept.
  Outcome busgame(const std::string& args, const std::string& env = "") const {
    const std::string errFile = (folder_.root() / "stderr.txt").string();
    const std::string command = env + " " + BUSGAME_BINARY + " " + args + " >/dev/null 2>" + errFile;
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, TestFolder::read(errFile)};
  }

  Outcome play(const std::string& script) const {
    const auto file = folder_.root() / "test.play";
    TestFolder::write(file, script);
    return busgame("--headless --script " + file.string() + " --data-dir " + folder_.data().string() +
                   " --assets " + folder_.assets().string() + " --log " + folder_.logFile().string());
  }

  TestFolder folder_;
};

TEST_F(PlayScriptBinary, ExitStatusSaysWhatWentWrong) {
  struct Case {
    const char* what;
    const char* script;
    int status;
  };
  const std::vector<Case> cases = {
      {"all expectations hold", "expect scene Boot\nwait 1\nexpect text BootRoot/Title \"Boot\"\n", 0},
      {"an expectation fails", "frames 2\nexpect text BootRoot/Title \"Menu\"\nframes 1\n", 1},
      {"a malformed line", "frames 2\nexpect text Title Menu\n", 2},
      {"an unknown class", "call Nobody.go\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = play(c.script);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
  }
}

TEST_F(PlayScriptBinary, RestartKillsTheProcessAndTheNextLifeFindsTheSave) {
  const Outcome outcome = play(
      "set store Coins 7\n"
      "frames 1\n"
      "restart\n"
      "expect scene Boot\n"
      "expect key Coins 7\n"
      "restart\n"
      "expect key Coins 7\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // And the save is what a later run of the program reads.
  EXPECT_EQ(play("expect key Coins 7\n").status, 0);
}

TEST_F(PlayScriptBinary, BadSceneDataIsOneErrorLineAndLeavesTheSaveAlone) {
  nlohmann::json bad = testing::emptyScene("Menu");
  bad["objects"][0]["name"] = "";
  folder_.writeScene("Menu.json", bad);
  for (const char* args : {"--headless --seconds 1", ""}) {
    SCOPED_TRACE(args);
    const Outcome outcome = busgame(std::string(args) + " --data-dir " + folder_.data().string() +
                                    " --assets " + folder_.assets().string());
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.err.find("error: " + (folder_.assets() / "scenes" / "Menu.json").string() +
                               ": at /objects/0/name: an object needs a name"),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(folder_.saveIsEmpty());
  }
  const Outcome scripted = play("set store Coins 7\nframes 1\n");
  EXPECT_EQ(scripted.status, 3) << scripted.err;
  EXPECT_TRUE(folder_.saveIsEmpty());
}

TEST_F(PlayScriptBinary, WithoutAScriptRunsTheBootAndMenuAndFindsItsFolders) {
  const auto xdg = folder_.root() / "xdg";
  const Outcome outcome = busgame("--headless --seconds 2 --assets " + folder_.assets().string(),
                                  "XDG_DATA_HOME=" + xdg.string());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(std::filesystem::is_directory(xdg / "busgame"));

  const auto home = folder_.root() / "home";
  std::filesystem::create_directories(home);
  EXPECT_EQ(busgame("--headless --seconds 0 --assets " + folder_.assets().string(),
                    "XDG_DATA_HOME= HOME=" + home.string())
                .status,
            0);
  EXPECT_TRUE(std::filesystem::is_directory(home / ".local" / "share" / "busgame"));

  const Outcome noAssets = busgame("--headless --seconds 0 --data-dir " + folder_.data().string() +
                                   " --assets " + (folder_.root() / "nowhere").string());
  EXPECT_EQ(noAssets.status, 3);
  EXPECT_NE(noAssets.err.find("no assets folder"), std::string::npos) << noAssets.err;

  // A script plays only headless: there is no window to play it in.
  TestFolder::write(folder_.root() / "test.play", "frames 1\n");
  EXPECT_EQ(busgame("--script " + (folder_.root() / "test.play").string()).status, 2);
}

}  // namespace
}  // namespace script
