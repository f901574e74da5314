// The real program on the real scenes, one play script run several times: the logs (times aside) are
// the same line for line, although the crash reporter and the ad network end their work on threads of
// their own.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/PlayScriptTestSupport.h"

namespace runner {
namespace {

using testing::GameFolder;

// A clock time or a bracketed seconds count at the start of a line is the only part that may differ.
std::string withoutTimes(const std::string& log) {
  static const std::regex time(R"(^(\[?\d{1,2}:\d{2}:\d{2}(\.\d+)?\]?|\[\s*\d+\.\d+\s*s?\])\s*)");
  std::istringstream in(log);
  std::string out;
  for (std::string line; std::getline(in, line);) out += std::regex_replace(line, time, "") + '\n';
  return out;
}

TEST(PlayScriptRepeat, TheSameScriptWritesTheSameLogEveryRun) {
  GameFolder folder;
  const std::filesystem::path script =
      std::filesystem::path(BUSGAME_SOURCE_DIR) / "tests" / "scripts" / "ads_crash_deps_missing.play";
  // The save's folder appears in the log, so every run gets a fresh one at the same place.
  const std::string command = std::string(BUSGAME_BINARY) + " --headless --script " + script.string() +
                              " --data-dir " + folder.data().string() + " --assets " + BUSGAME_SOURCE_DIR +
                              " --log " + folder.logFile().string() + " -v >/dev/null 2>&1";
  // Before the check ended at a fixed frame, twenty runs put its line at five different places.
  constexpr int kRuns = 6;
  std::vector<std::string> logs;
  for (int run = 0; run < kRuns; ++run) {
    std::filesystem::remove_all(folder.data());
    std::filesystem::remove(folder.logFile());
    std::filesystem::create_directories(folder.data());
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "run " << run << ": status " << raw;
    logs.push_back(withoutTimes(GameFolder::read(folder.logFile())));
  }
  ASSERT_NE(logs[0].find("crash-report SDK: UnavailableMissing"), std::string::npos) << logs[0];
  ASSERT_NE(logs[0].find("\"Menu\""), std::string::npos) << "the run never reached the menu\n" << logs[0];
  for (int run = 1; run < kRuns; ++run) EXPECT_EQ(logs[run], logs[0]) << "run " << run;
}

}  // namespace
}  // namespace runner
