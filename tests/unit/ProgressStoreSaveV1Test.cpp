// Saves written by the first version of the store's format (tests/fixtures/save-v1/) must load
// unchanged in every later build: a player's progress outlives the code that wrote it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::int32_t>;

// What the first of the fixture's frames left: the snapshot, sequence 1.
Values firstFrame() {
  return {{"UserMoney", 12345},
          {"UnlockOffRoadMode", 5},
          {"UnlockSnowMode", 2},
          {"OffRoadMode", 4},
          {"SnowMode", 1},
          {"CurrentPlayer", 3},
          {"Roof", 2},
          {"FrontBumper", 1},
          {"BackBumper", 0},
          {"GamePlayFirstTime", 1},
          {"checkp", 17},
          {"Bus1", 1},
          {"Minimum", std::numeric_limits<std::int32_t>::min()},
          {"Maximum", std::numeric_limits<std::int32_t>::max()},
          {"Negative", -42},
          {"", 9},
          {"Gr\xc3\xbc\xc3\x9f"
           "e \xe2\x82\xac \xf0\x9f\x9a\x8c",
           77},
          {"quote \" backslash \\ tab \t", 5},
          {std::string(200, 'k'), 200}};
}

// What the fixture's four frames left: the first went into the snapshot, the other three into the
// journal (an overwrite, a removal and a new key among them).
Values fourFrames() {
  return {{"UserMoney", 8345},
          {"UnlockOffRoadMode", 5},
          {"UnlockSnowMode", 2},
          {"OffRoadMode", 4},
          {"SnowMode", 1},
          {"CurrentPlayer", 3},
          {"Roof", 2},
          {"FrontBumper", 1},
          {"BackBumper", 0},
          {"GamePlayFirstTime", 1},
          {"checkp", 3},
          {"Bus1", 1},
          {"Bus2", 1},
          {"FlagTR", 6},
          {"avatar", 2},
          {"Minimum", std::numeric_limits<std::int32_t>::min()},
          {"Maximum", std::numeric_limits<std::int32_t>::max()},
          {"Negative", -43},
          {"", 9},
          {"Gr\xc3\xbc\xc3\x9f"
           "e \xe2\x82\xac \xf0\x9f\x9a\x8c",
           77},
          {"quote \" backslash \\ tab \t", 5},
          {std::string(200, 'k'), 200}};
}

struct SaveCase {
  const char* name;
  const char* folder;
  Values expected;
  std::vector<std::string> absent;
  std::vector<std::string> reported;  // parts of the one error line the opening writes
  const char* removed = nullptr;      // a file of the folder taken away first
};

std::vector<SaveCase> saveCases() {
  Values recovered = fourFrames();
  // The last record was torn by a stop in the middle of its append: that frame is lost.
  recovered.erase("checkp");
  recovered["Negative"] = -42;
  return {
      {"clean", "clean", fourFrames(), {"UnknownKey"}, {}},
      // progress.json has one digit changed (its checksum no longer matches), so the backup serves.
      {"recovered",
       "recovered",
       recovered,
       {"checkp", "UnknownKey"},
       {"progress.json is damaged", "ends in an incomplete record",
        "the last frame before the stop is lost"}},
      // A stop in the store's first commit after both copies of the first snapshot and before its
      // journal: nothing had followed the snapshot, so nothing is lost and there is nothing to say.
      {"stoppedBeforeJournal", "stopped-before-journal", firstFrame(), {"Bus2", "FlagTR", "UnknownKey"}, {}},
      // The same stop before the second copy was in place.
      {"stoppedBeforeSecondCopy",
       "stopped-before-journal",
       firstFrame(),
       {"Bus2", "FlagTR", "UnknownKey"},
       {},
       ProgressStore::kSnapshotName},
  };
}

class SaveV1Test : public ::testing::TestWithParam<SaveCase> {
 protected:
  void SetUp() override {
    // A copy, so that the store's repairs never touch the committed files.
    fs::copy(fs::path(BUSGAME_SOURCE_DIR) / "tests/fixtures/save-v1" / GetParam().folder, root_ / "save");
    if (GetParam().removed) fs::remove(root_ / "save" / GetParam().removed);
    log_.setStderr(false);
  }

  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(root_ / "save")) {
      found[entry.path().filename().string()] = testsupport::TempFolder::read(entry.path());
    }
    return found;
  }

  static void expectAll(const ProgressStore& store, const SaveCase& save) {
    for (const auto& [key, value] : save.expected) {
      EXPECT_TRUE(store.contains(key)) << "key \"" << key << "\"";
      EXPECT_EQ(store.read(key), value) << "key \"" << key << "\"";
    }
    for (const std::string& key : save.absent) EXPECT_FALSE(store.contains(key)) << "key \"" << key << "\"";
  }

  std::vector<std::string> errors() const {
    std::vector<std::string> lines;
    for (const LogLine& line : log_.linesSince(0)) {
      if (line.level == LogLevel::Error) lines.push_back(line.text);
    }
    return lines;
  }

  testsupport::TempFolder root_{"save-v1"};
  Log log_;
};

TEST_P(SaveV1Test, LoadsEveryValueAndKeepsSavingThem) {
  const SaveCase& save = GetParam();
  {
    const auto before = files();
    ProgressStore store(root_ / "save", log_);
    expectAll(store, save);
    const std::vector<std::string> lines = errors();
    if (save.reported.empty()) {
      EXPECT_TRUE(lines.empty()) << lines.front();
      // Nothing kept aside as damaged, nothing rewritten.
      EXPECT_EQ(files(), before);
    } else {
      ASSERT_EQ(lines.size(), 1u);
      for (const std::string& part : save.reported) EXPECT_NE(lines[0].find(part), std::string::npos) << part;
    }
    // One more frame on top: the old files and what the store writes now must agree.
    store.write("AfterLoad", 1);
    store.endFrame();
    EXPECT_FALSE(store.failing());
  }
  const std::size_t before = log_.linesSince(0).size();
  {
    ProgressStore again(root_ / "save", log_);
    expectAll(again, save);
    EXPECT_EQ(again.read("AfterLoad"), 1);
    for (const LogLine& line : log_.linesSince(before)) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  }
  // Whatever the old save was (even one at its first snapshot, whose journal could go missing
  // unnoticed), once this build has saved a change a journal that goes missing is a loss it reports.
  fs::remove(root_ / "save" / ProgressStore::kJournalName);
  const std::size_t lost = log_.linesSince(0).size();
  ProgressStore last(root_ / "save", log_);
  std::vector<std::string> reports;
  for (const LogLine& line : log_.linesSince(lost)) {
    if (line.level == LogLevel::Error) reports.push_back(line.text);
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("progress.journal is missing"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("lost"), std::string::npos) << reports[0];
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SaveV1Test, ::testing::ValuesIn(saveCases()),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace engine
