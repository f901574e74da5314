// config/graphics.json: the quality levels a run has and the one it starts at; a bad file is refused
// with the file, the place and the reason, and the engine keeps its own list.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/Graphics.h"
#include "engine/SceneDataError.h"
#include "host/GraphicsSettings.h"
#include "tests/unit/TestWorld.h"

namespace host {
namespace {

using testworld::TestFolder;

// Writes a settings file into a test folder, loads it into a fresh engine::Graphics and compares
// the levels and start level that result. Refused files are table rows that also check the parts
// of the SceneDataError and that the earlier levels survive; accepted files are rows giving the
// expected list and index. A last test loads the settings from the source tree. Levels are counted
// from 0 throughout, in the start level as in the error places.
struct Refusal {
  const char* name;
  const char* text;
  const char* where;
  const char* reason;  // part of the reason
};
void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class GraphicsSettingsRefusal : public ::testing::TestWithParam<Refusal> {
 protected:
  // GoogleTest builds a new fixture for each row, so each one writes to its own TestFolder object.
  TestFolder folder_;
};

TEST_P(GraphicsSettingsRefusal, RefusesWithFilePlaceAndReasonAndKeepsTheEnginesLevels) {
  const Refusal& c = GetParam();
  TestFolder::write(folder_.assets() / GraphicsSettings::kFile, c.text);
  engine::Graphics graphics;
  // A copy, not a reference, so a load that changed the list before throwing would show up in the
  // comparison at the end.
  const std::vector<std::string> before = graphics.qualityLevels();
  const int levelBefore = graphics.qualityLevel();
  try {
    GraphicsSettings::load(folder_.assets(), graphics);
    // FAIL records the failure and returns from the test, so after a wrongly accepted file the
    // checks below the try block do not run.
    FAIL() << "accepted";
  } catch (const engine::SceneDataError& e) {
    EXPECT_EQ(e.file(), GraphicsSettings::kFile);
    EXPECT_EQ(e.where(), c.where);
    EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
    // The file has to be named in the full message as well as in its own field, since what() is
    // all that a general exception handler sees.
    const std::string message = e.what();
    EXPECT_NE(message.find(GraphicsSettings::kFile), std::string::npos) << message;
  }
  EXPECT_EQ(graphics.qualityLevels(), before);
  EXPECT_EQ(graphics.qualityLevel(), levelBefore);
}

// The cut-off text in NotJson is 25 bytes long, so byte 26 is the place just past its end.
// StartPastTheList has levels 0 and 1, which makes 2 the first bad index; with no list given the
// engine's six apply, so 5 is the last good start and 6 is refused.
INSTANTIATE_TEST_SUITE_P(
    Faults, GraphicsSettingsRefusal,
    ::testing::Values(
        Refusal{"NotJson", R"({"qualityLevels": ["Low",)", "byte 26", "not valid JSON"},
        Refusal{"NotAnObject", R"(["Low", "High"])", "", "expected an object"},
        Refusal{"UnknownKey", R"({"qualityLevel": ["Low"]})", "/qualityLevel", "unknown setting"},
        Refusal{"LevelsNotAList", R"({"qualityLevels": "Low"})", "/qualityLevels", "expected a list"},
        Refusal{"NoLevels", R"({"qualityLevels": []})", "/qualityLevels", "at least one"},
        Refusal{"LevelNotText", R"({"qualityLevels": ["Low", 2]})", "/qualityLevels/1",
                "expected a level's name"},
        Refusal{"LevelWithoutName", R"({"qualityLevels": ["Low", ""]})", "/qualityLevels/1",
                "expected a level's name"},
        Refusal{"LevelNamedTwice", R"({"qualityLevels": ["Low", "High", "Low"]})", "/qualityLevels/2",
                "\"Low\" is level 0 already"},
        Refusal{"StartPastTheList", R"({"qualityLevels": ["Low", "High"], "startLevel": 2})", "/startLevel",
                "one of the 2 quality levels"},
        Refusal{"StartPastTheEnginesList", R"({"startLevel": 6})", "/startLevel",
                "one of the 6 quality levels"},
        Refusal{"StartNegative", R"({"startLevel": -1})", "/startLevel", "found -1"},
        Refusal{"StartNotWhole", R"({"startLevel": 1.5})", "/startLevel", "found 1.5"},
        Refusal{"StartAsText", R"({"startLevel": "2"})", "/startLevel", "found \"2\""}),
    [](const auto& p) { return std::string(p.param.name); });

// A start level the file leaves out is lowered to fit: 2 becomes 1 with two levels. The same 2
// written in the file beside those two levels is refused, as the StartPastTheList row shows.
TEST(GraphicsSettings, TheFileGivesTheLevelsAndTheStartAndAbsentKeysKeepTheEngines) {
  const struct {
    const char* name;
    const char* text;  // nullptr: no file
    std::vector<std::string> levels;
    int level;
  } cases[] = {
      {"no file", nullptr, {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}, 2},
      {"empty object", "{}", {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}, 2},
      {"both", R"({"qualityLevels": ["Low", "High"], "startLevel": 0})", {"Low", "High"}, 0},
      {"start only", R"({"startLevel": 5})", {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}, 5},
      // The engine's start level of 2 is held within a shorter list.
      {"levels only", R"({"qualityLevels": ["Low", "High"]})", {"Low", "High"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    if (c.text) TestFolder::write(folder.assets() / GraphicsSettings::kFile, c.text);
    // New for each row, so the engine's own list and its start level of 2 are what an absent key
    // falls back to, not the result of the row before.
    engine::Graphics graphics;
    GraphicsSettings::load(folder.assets(), graphics);
    EXPECT_EQ(graphics.qualityLevels(), c.levels);
    EXPECT_EQ(graphics.qualityLevel(), c.level);
  }
}

TEST(GraphicsSettings, TheRepositorysFileLoads) {
  engine::Graphics graphics;
  GraphicsSettings::load(BUSGAME_SOURCE_DIR, graphics);
  EXPECT_FALSE(graphics.qualityLevels().empty());
  // The level is an index into the list, so it must stay below the size; the cast keeps the
  // comparison between signed numbers.
  EXPECT_LT(graphics.qualityLevel(), static_cast<int>(graphics.qualityLevels().size()));
}

}  // namespace
}  // namespace host
