// Every enum read or written as text has one name table: each written word reads back as its value
// and is what the value writes, an alias reads but is never written, and the scene loader reads the
// same words as every other reader (the settings, the command line and scripts: HostSdkModulesTest).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "engine/UiElement.h"
#include "game/ads/AdPositionField.h"
#include "game/ads/BannerAdSize.h"
#include "sdk/ads/AdTypes.h"
#include "sdk/crash/CrashReporter.h"
#include "sdk/local/consent/LocalConsentModule.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

// What one table must hold, in a form that forgets the enum.
struct TableCase {
  // Becomes part of the generated test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* name;
  int values;  // the enum's values are 0 .. values-1
  std::function<void(int values)> check;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the table's name for the
// parameter instead of the struct's raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.name;
}

// `E` and `N` live on only inside the returned lambda, which is what lets tables of different
// enums share one parameter list.
template <class E, std::size_t N>
TableCase tableCase(const char* name, const base::NameTable<E, N>& table, int values) {
  // The lambda holds the table by reference and runs long after this call returns, so pass a table
  // with static lifetime, not a temporary.
  return {name, values, [&table](int count) {
            std::set<std::string_view> written;
            for (int i = 0; i < count; ++i) {
              const auto value = static_cast<E>(i);
              const std::string_view word = table.word(value);
              // An ASSERT returns from the lambda only, which ends this table's check: without a
              // word the round trip below has nothing to compare.
              ASSERT_FALSE(word.empty()) << "value " << i << " has no written word";
              EXPECT_TRUE(written.insert(word).second) << "\"" << word << "\" is written for two values";
              EXPECT_EQ(table.parse(word), value) << word;
            }
            std::string listed;
            // The first loop went from values to words; this one goes from entries to values, so
            // it also reaches aliases and entries the first loop never met.
            for (const auto& e : table.entries()) {
              const auto read = table.parse(e.word);
              ASSERT_TRUE(read) << e.word;
              EXPECT_EQ(*read, e.value) << "\"" << e.word << "\" is read as another value";
              if (e.alias) {
                EXPECT_NE(table.word(e.value), e.word) << "the alias \"" << e.word << "\" is written";
                EXPECT_FALSE(written.contains(e.word)) << e.word;
              } else {
                // This also catches a `values` count left too small: given 5 when the table names
                // a sixth value, that value's word is missing from `written`.
                EXPECT_TRUE(written.contains(e.word)) << e.word;
                listed += (listed.empty() ? "" : "|") + std::string(e.word);
              }
            }
            // Both separators are "|" here, so the last word is joined like the others; by default
            // the last one follows " or ". Entry order matters, since `listed` was built in that
            // order.
            EXPECT_EQ(table.wordList("|", "|"), listed) << "the list shows the written words, no alias";
            // An unknown word must give no value rather than a default one, and " top" shows that
            // a leading space is not trimmed.
            for (const char* unknown : {"", "no-such-word", " top"}) EXPECT_FALSE(table.parse(unknown));
          }};
}

class NameTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(NameTableTest, WrittenWordsRoundTripAndAliasesOnlyRead) {
  GetParam().check(GetParam().values);
}

// Nothing finds tables by itself: a new name table needs a line here, and an enum that gains a
// value needs its literal count raised.
INSTANTIATE_TEST_SUITE_P(
    EveryTable, NameTableTest,
    ::testing::Values(tableCase("UiKind", kUiKindNames, 5), tableCase("Anchor", kAnchorNames, 10),
                      tableCase("BodyConstraints", kBodyConstraintsNames, 2),
                      tableCase("TriggerPhase", kTriggerPhaseNames, 3),
                      tableCase("Reachability", kReachabilityNames, 3),
                      tableCase("LogLevel", kLogLevelNames, 3),
                      tableCase("AdFormat", sdk::ads::kAdFormatNames, sdk::ads::kAdFormatCount),
                      tableCase("AdPosition", sdk::ads::kAdPositionNames, 7),
                      tableCase("SizeKind", sdk::ads::kSizeKindNames, 6),
                      tableCase("BannerState", sdk::ads::kBannerStateNames, 3),
                      tableCase("BannerAdSize", game::kBannerAdSizeNames, 5),
                      tableCase("ConsentOutcome", sdk::consent::kConsentOutcomeNames, 4),
                      tableCase("DependencyStatus", sdk::crash::kDependencyStatusNames, 8)),
    [](const auto& param) { return std::string(param.param.name); });

// The spelling in scripts and on the command line is the one written; the hyphenated one that the
// settings files used reads the same.
TEST(NameTableTest, TwoWordAdFormatsReadBothSpellings) {
  using sdk::ads::AdFormat;
  using sdk::ads::kAdFormatNames;
  EXPECT_EQ(kAdFormatNames.word(AdFormat::RewardedInterstitial), "rewarded_interstitial");
  EXPECT_EQ(kAdFormatNames.word(AdFormat::AppOpen), "app_open");
  // The hyphenated forms are aliases, so they parse here but are absent from the word list
  // expected below.
  EXPECT_EQ(kAdFormatNames.parse("rewarded-interstitial"), AdFormat::RewardedInterstitial);
  EXPECT_EQ(kAdFormatNames.parse("app-open"), AdFormat::AppOpen);
  EXPECT_EQ(kAdFormatNames.wordList(), "banner, interstitial, rewarded, rewarded_interstitial or app_open");
}

// The scene loader reads each word of a table into its value, and refuses any other word naming the
// place and every word it would take.
class SceneWordTest : public ::testing::Test {
 protected:
  // Loads `object` as the one object of a scene; the error's reason, or empty when it loaded.
  std::string load(const std::string& object, SceneObject*& loaded) {
    // Each call overwrites the same scene file and replaces `root`, so a `SceneObject` pointer
    // from an earlier call must not be used after the next one.
    world.writeScene("Case", sceneOf({object}));
    root = std::make_unique<SceneObject>(world.engine(), "");
    try {
      SceneLoader(world.engine()).build(world.sceneFile("Case"), *root, false);
    } catch (const SceneDataError& e) {
      where = e.where();
      return e.reason();
    }
    // The lookup is by name, so the JSON handed in must call its object "A". On a refusal `loaded`
    // is left as it was and `where` holds the place.
    loaded = root->find("A");
    return {};
  }

  // `object` wraps a word in the JSON of one object, `held` fetches the value the loader stored
  // from it, and `place` is the JSON pointer a refusal must name. Aliases are loaded too, as the
  // loop takes every entry.
  template <class E, std::size_t N, class Held>
  void readsEveryWord(const base::NameTable<E, N>& table,
                      const std::function<std::string(std::string_view)>& object, const Held& held,
                      const std::string& place) {
    for (const auto& e : table.entries()) {
      SCOPED_TRACE(std::string(e.word));
      SceneObject* loaded = nullptr;
      EXPECT_EQ(load(object(e.word), loaded), "");
      ASSERT_NE(loaded, nullptr);
      EXPECT_EQ(held(*loaded), e.value);
    }
    // "sideways" must stay out of every table passed here. The load has to come before `where` is
    // checked, because only a refused load sets it.
    SceneObject* loaded = nullptr;
    const std::string reason = load(object("sideways"), loaded);
    EXPECT_EQ(where, place);
    EXPECT_NE(reason.find(table.wordList()), std::string::npos) << reason;
    EXPECT_NE(reason.find("\"sideways\""), std::string::npos) << reason;
  }

  // Members are destroyed in reverse order, so `root` goes before the world whose engine it was
  // built with; keep `world` declared first.
  ProbeWorld world{{}};
  std::unique_ptr<SceneObject> root;
  std::string where;
};

TEST_F(SceneWordTest, UiKindsAnchorsAndConstraintsAreTheirTablesWords) {
  readsEveryWord(
      kAnchorNames,
      [](std::string_view w) {
        // The raw string ends just after the opening quote of the value, so the word "x" gives
        // "anchor": "x" followed by the two closing braces.
        return R"({"name": "A", "ui": {"kind": "panel", "anchor": ")" + std::string(w) + "\"}}";
      },
      [](const SceneObject& o) { return o.ui->anchor; }, "/objects/0/ui/anchor");
  readsEveryWord(
      kUiKindNames,
      [](std::string_view w) {
        // A minimap needs what it centres on.
        const std::string map = w == "minimap" ? R"(, "minimap": {"centre": "A"})" : "";
        // The minimap centres on "A", the object itself, so the scene needs no second object.
        return R"({"name": "A", "ui": {"kind": ")" + std::string(w) + "\"" + map + "}}";
      },
      [](const SceneObject& o) { return o.ui->kind; }, "/objects/0/ui/kind");
  readsEveryWord(
      kBodyConstraintsNames,
      [](std::string_view w) {
        return R"({"name": "A", "body": {"constraints": ")" + std::string(w) + "\"}}";
      },
      [](const SceneObject& o) { return o.body->constraints; }, "/objects/0/body/constraints");
}

// A banner's position and size in settings or scene data: the word, or the number the data held
// before; either way it is written as the word.
template <class E>
struct FieldWordCase {
  nlohmann::json given;
  std::optional<E> read;  // none: refused
};

// Calls the field codec directly, without a scene file: each row is decoded, then either compared
// and encoded again or expected to throw.
template <class E, std::size_t N>
void readsWordOrNumber(const base::NameTable<E, N>& table, const std::vector<FieldWordCase<E>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.dump());
    LoadContext ctx(
        "fields.json", [](std::string_view) { return nullptr; }, false);
    // Starts at the enum's value 0, so a decode that stored nothing would still pass a row
    // expecting 0; the rows with other values rule that out.
    E out{};
    try {
      FieldCodec<E>::decode(c.given, out, ctx, "/banner/0");
      ASSERT_TRUE(c.read) << "accepted";
      EXPECT_EQ(out, *c.read);
      // The encoded form does not depend on what was given: the number 1 decodes to
      // `AdPosition::Bottom` and is written as that value's word.
      EXPECT_EQ(FieldCodec<E>::encode(out), std::string(table.word(out)));
    } catch (const SceneDataError& e) {
      EXPECT_FALSE(c.read) << e.what();
      EXPECT_EQ(e.where(), "/banner/0");
      EXPECT_NE(e.reason().find(table.wordList()), std::string::npos) << e.reason();
    }
  }
}

TEST(BannerFieldWordsTest, PositionAndSizeReadAsWordOrNumber) {
  using sdk::ads::AdPosition;
  // Positions run from 0 to 6, so 7 and -1 fall just outside. The text "1" is looked up as a word
  // and refused, and 1.5 is refused rather than cut to 1.
  readsWordOrNumber(sdk::ads::kAdPositionNames, std::vector<FieldWordCase<AdPosition>>{
                                                    {"bottom", AdPosition::Bottom},
                                                    {"top-left", AdPosition::TopLeft},
                                                    {1, AdPosition::Bottom},
                                                    {0, AdPosition::Top},
                                                    {6, AdPosition::Center},
                                                    {7, std::nullopt},
                                                    {-1, std::nullopt},
                                                    {"middle", std::nullopt},
                                                    {"1", std::nullopt},
                                                    {1.5, std::nullopt},
                                                });
  using game::BannerAdSize;
  // Sizes run from 0 to 4, so 5 is the first number refused. "Banner" is the enumerator's
  // spelling, not a word of the table, and is refused as well.
  readsWordOrNumber(game::kBannerAdSizeNames, std::vector<FieldWordCase<BannerAdSize>>{
                                                  {"adaptive", BannerAdSize::adaptiveSize},
                                                  {"rectangle", BannerAdSize::MediumRectangle},
                                                  {4, BannerAdSize::adaptiveSize},
                                                  {0, BannerAdSize::Banner},
                                                  {5, std::nullopt},
                                                  {"smart", std::nullopt},
                                                  {"Banner", std::nullopt},
                                              });
}

}  // namespace
}  // namespace engine::testing
