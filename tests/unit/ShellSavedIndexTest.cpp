/*
 * Checks how a saved number becomes an array index: a value inside the array is kept, an absent
 * key gives 0 quietly, and a value outside gives 0 with a log line. The lookup that returns a
 * pointer is checked as well, since an empty array has no first entry to fall back to.
 */
#include <gtest/gtest.h>

#include "engine/ProgressStore.h"
#include "game/shell/ProgressKeys.h"
#include "game/shell/SavedIndex.h"
#include "tests/unit/TestWorld.h"

namespace game {
namespace {

struct IndexCase {
  const char* name;
  std::optional<std::int32_t> stored;  // nullopt: the key is absent
  std::size_t count;
  std::size_t expected;
  bool logsError;
};

class SavedIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(SavedIndexTest, FallsBackToTheFirstEntryOutsideTheArray) {
  const IndexCase& c = GetParam();
  testworld::TestWorld world{testworld::startedGame({})};
  if (c.stored) world.engine().store().write(keys::CurrentPlayer, *c.stored);

  EXPECT_EQ(SavedIndex::read(world.engine(), keys::CurrentPlayer, c.count), c.expected);
  EXPECT_EQ(world.log().contains("saved \"CurrentPlayer\" is"), c.logsError);
}

// With three entries, 2 is the last index kept and 3 falls back. An empty array gives 0 too, but
// logs it, as even 0 lies outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedIndexTest,
    ::testing::Values(IndexCase{"Absent", std::nullopt, 3, 0, false}, IndexCase{"Inside", 2, 3, 2, false},
                      IndexCase{"OnePastTheEnd", 3, 3, 0, true}, IndexCase{"Negative", -1, 3, 0, true},
                      IndexCase{"Huge", 2147483647, 5, 0, true}, IndexCase{"EmptyArray", 0, 0, 0, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SavedIndexEntry, EmptyArrayGivesNoEntryRatherThanARunOff) {
  testworld::TestWorld world{testworld::startedGame({})};
  world.engine().store().write(keys::Roof, 4);
  std::vector<int> none;
  std::vector<int> three{10, 20, 30};
  EXPECT_EQ(SavedIndex::entry(world.engine(), keys::Roof, none), nullptr);
  ASSERT_NE(SavedIndex::entry(world.engine(), keys::Roof, three), nullptr);
  // 4 lies outside three entries, so the entry at index 0 comes back, which is 10.
  EXPECT_EQ(*SavedIndex::entry(world.engine(), keys::Roof, three), 10);
}

}  // namespace
}  // namespace game
