// The real program on a temporary game folder with scenes that need no game class: its exit
// statuses, the default data folder, and a restart that really kills a process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <functional>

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

  // Starts the program with `args` in the background (output dropped); the pid is the program's own.
  pid_t spawn(const std::string& args) const {
    const std::string command = std::string("exec ") + BUSGAME_BINARY + " " + args + " >/dev/null 2>&1";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  // Waits (a generous deadline: these check what happens, not how fast) until `done` holds.
  static bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Whether some process holds the data folder's lock: this process tries to take it for a moment.
  bool folderLocked() const {
    const int fd = ::open(folder_.data().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
  }

  // A process that has ended (a zombie waiting for its reaper counts as ended).
  static bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
  }

  // The children of `parent`, from /proc.
  static std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      std::string state;
      long ppid = 0;
      rest >> state >> ppid;
      if (ppid == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
  }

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

TEST_F(PlayScriptBinary, ASecondGameOnTheSameDataFolderSaysSoAndExits) {
  const std::string folders =
      " --data-dir " + folder_.data().string() + " --assets " + folder_.assets().string();
  // The first one plays at real time, so it is still running while the second one starts.
  const pid_t first = spawn("--seconds 600" + folders);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(eventually([&] { return folderLocked() || ended(first); }));
  ASSERT_FALSE(ended(first)) << "the first game stopped early";

  for (const char* args : {"--headless --seconds 1", ""}) {
    SCOPED_TRACE(args);
    const Outcome second = busgame(std::string(args) + folders);
    EXPECT_EQ(second.status, 4) << second.err;
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
    EXPECT_NE(second.err.find(folder_.data().string()), std::string::npos) << second.err;
  }
  const Outcome scripted = play("set store Coins 7\nframes 1\n");
  EXPECT_EQ(scripted.status, 4) << scripted.err;

  ::kill(first, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  // The lock went with the process that held it.
  EXPECT_EQ(play("set store Coins 7\nframes 1\nexpect key Coins 7\n").status, 0);
}

TEST_F(PlayScriptBinary, KillingTheRunnerEndsTheLifeItStarted) {
  const auto file = folder_.root() / "long.play";
  // Far longer than the test: a hundred of the longest waits a line may ask for.
  std::string script = "frames 1\n";
  for (int i = 0; i < 100; ++i) script += "wait 3600\n";
  TestFolder::write(file, script);
  const pid_t runner = spawn("--headless --script " + file.string() + " --data-dir " +
                             folder_.data().string() + " --assets " + folder_.assets().string());
  ASSERT_GT(runner, 0);
  std::vector<pid_t> lives;
  ASSERT_TRUE(eventually([&] {
    lives = childrenOf(runner);
    return !lives.empty() || ended(runner);
  }));
  ASSERT_EQ(lives.size(), 1u) << "the runner ended before its first life started";

  ::kill(runner, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(runner, &status, 0), runner);
  EXPECT_TRUE(eventually([&] { return ended(lives[0]); })) << "life " << lives[0] << " outlived its runner";
  if (!ended(lives[0])) ::kill(lives[0], SIGKILL);
  // With both gone, the folder is free for the next game.
  EXPECT_TRUE(eventually([&] { return !folderLocked(); }));
}

}  // namespace
}  // namespace script
