// The real program on the real scenes, one play script run several times: the logs (times aside) are
// the same line for line, although the crash reporter and the ad network end their work on threads of
// their own.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/unit/TestWorld.h"

namespace script {
namespace {

using testworld::TestFolder;

// A time at the start of a line (12:34:56.789, or in brackets: [12:34:56], [ 1.250s]) is the only part
// that may differ from run to run. Lines that start otherwise ("[debug] ...", "0 + 1") stay as they are.
std::string withoutTime(std::string_view line) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  const bool bracketed = !line.empty() && line[0] == '[';
  if (bracketed) ++i;
  while (i < line.size() && line[i] == ' ') ++i;
  const std::size_t start = i;
  bool separated = false;
  while (i < line.size() && (digit(line[i]) || line[i] == ':' || line[i] == '.')) {
    separated = separated || !digit(line[i]);
    ++i;
  }
  if (i == start || !separated) return std::string(line);
  if (i < line.size() && line[i] == 's') ++i;
  if (bracketed) {
    if (i >= line.size() || line[i] != ']') return std::string(line);
    ++i;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  return std::string(line.substr(i));
}

std::string withoutTimes(const std::string& log) {
  std::istringstream in(log);
  std::string out;
  for (std::string line; std::getline(in, line);) out += withoutTime(line) + '\n';
  return out;
}

TEST(PlayScriptRepeat, OnlyALeadingTimeIsLeftOutOfTheComparison) {
  struct Case {
    const char* line;
    const char* kept;
  };
  for (const Case& c : std::vector<Case>{{"12:34:56.789 Creating Banner", "Creating Banner"},
                                         {"[12:34:56] [error] no fill", "[error] no fill"},
                                         {"[ 1.250s] startInit", "startInit"},
                                         {"[debug] scene \"Boot\"", "[debug] scene \"Boot\""},
                                         {"0 + 1", "0 + 1"},
                                         {"[7] kept", "[7] kept"}}) {
    EXPECT_EQ(withoutTime(c.line), c.kept) << c.line;
  }
}

TEST(PlayScriptRepeat, TheSameScriptWritesTheSameLogEveryRun) {
  TestFolder folder;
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
    logs.push_back(withoutTimes(TestFolder::read(folder.logFile())));
  }
  ASSERT_NE(logs[0].find("crash-report SDK: UnavailableMissing"), std::string::npos) << logs[0];
  ASSERT_NE(logs[0].find("\"Menu\""), std::string::npos) << "the run never reached the menu\n" << logs[0];
  for (int run = 1; run < kRuns; ++run) EXPECT_EQ(logs[run], logs[0]) << "run " << run;
}

}  // namespace
}  // namespace script
