// UI data that game code and players act on: image fill and button taps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/UiElement.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

using Lines = std::vector<std::string>;

// Feeds image fill through the setter and through scene JSON, and button taps through a booted
// ProbeWorld. The table-driven tests take one row per run; a tap row changes the world between
// boot and tap. The tap's return value is then checked together with the journal of what the probe
// components were asked to do, so a button that reports one thing and does another fails.
struct FillCase {
  float given;
  float held;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FillCase; without it a failing case would print as raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.given << " -> " << c.held;
}

class UiFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(UiFillTest, FillAmountIsHeldWithinZeroAndOne) {
  UiElement image;
  image.kind = UiKind::Image;
  image.setFillAmount(GetParam().given);
  EXPECT_FLOAT_EQ(image.fillAmount(), GetParam().held);
}

// NaN is the row a plain clamp can miss: every less-than test on it is false, so it would slip
// through both bounds. Here it has to come out as 0, while the infinities go to the nearer bound.
INSTANTIATE_TEST_SUITE_P(Amounts, UiFillTest,
                         ::testing::Values(FillCase{0.25f, 0.25f}, FillCase{0.0f, 0.0f}, FillCase{1.0f, 1.0f},
                                           FillCase{-0.5f, 0.0f}, FillCase{1.5f, 1.0f},
                                           FillCase{std::numeric_limits<float>::infinity(), 1.0f},
                                           FillCase{-std::numeric_limits<float>::infinity(), 0.0f},
                                           FillCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}));

// The same limits must hold when the value comes from scene data and not from a direct call: 3 is
// read as 1, and -1 as 0.
TEST(UiFillTest, SceneDataFillIsHeldToo) {
  ProbeWorld world{{{"One", R"({"objects": [{"name": "Bar", "ui": {"kind": "image", "fill": 3}},
                                              {"name": "Low", "ui": {"kind": "image", "fill": -1}}]})"}}};
  world.boot();
  EXPECT_FLOAT_EQ(world.object("Bar").ui->fillAmount(), 1.0f);
  EXPECT_FLOAT_EQ(world.object("Low").ui->fillAmount(), 0.0f);
}

// "Panel/Button" runs A's Ping, then A's Take(4); "Panel/Label" is a text, not a button.
const char* kScene = R"({"objects": [
    {"name": "A", "components": [{"class": "Probe", "fields": {"label": "A"}}]},
    {"name": "Panel", "children": [
      {"name": "Button", "ui": {"kind": "button", "onClick": [{"object": "A", "class": "Probe", "op": "Ping"},
                                                            {"object": "A", "class": "Probe", "op": "Take", "arg": 4}]}},
      {"name": "Label", "ui": {"kind": "text", "text": "hi"}}]}]})";

// One tap: before alters the booted world, tapped is the object's path, and runs is both the
// expected return value and whether the journal should hold the calls.
struct TapCase {
  const char* name;
  std::function<void(ProbeWorld&)> before;
  const char* tapped;
  bool runs;
};
void PrintTo(const TapCase& c, std::ostream* os) {
  *os << c.name;
}

class UiTapTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(UiTapTest, OnlyAnActiveInteractableButtonRunsItsCalls) {
  ProbeWorld world{{{"One", kScene}}};
  world.boot();
  // Looked up before the row's change, and no frame runs between that change and the tap, so the
  // Destroyed row taps an object destroyed within the same frame.
  SceneObject& tapped = world.object(GetParam().tapped);
  GetParam().before(world);
  EXPECT_EQ(world.engine().tap(tapped), GetParam().runs);
  // The lists are compared in order, so Ping has to run before Take, and the 4 shows that the
  // argument from the scene arrived.
  EXPECT_EQ(world.journal().lines({"Ping", "Take:4"}),
            GetParam().runs ? (Lines{"A.Ping", "A.Take:4"}) : Lines{});
  // A refused tap is an ordinary outcome and reports no error.
  EXPECT_TRUE(world.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, UiTapTest,
    ::testing::Values(
        TapCase{"ActiveAndInteractable", [](ProbeWorld&) {}, "Panel/Button", true},
        TapCase{"NotInteractable", [](ProbeWorld& w) { w.object("Panel/Button").ui->interactable = false; },
                "Panel/Button", false},
        TapCase{"Inactive", [](ProbeWorld& w) { w.object("Panel/Button").setActive(false); }, "Panel/Button",
                false},
        TapCase{"InsideAnInactivePanel", [](ProbeWorld& w) { w.object("Panel").setActive(false); },
                "Panel/Button", false},
        TapCase{"Destroyed", [](ProbeWorld& w) { w.engine().destroy(w.object("Panel/Button")); },
                "Panel/Button", false},
        TapCase{"NotAButton", [](ProbeWorld&) {}, "Panel/Label", false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(UiTapTest, CallWhoseTargetWentAwayIsReportedAndTheOthersStillRun) {
  ProbeWorld world{{{"One", R"({"objects": [
      {"name": "A", "components": [{"class": "Probe", "fields": {"label": "A"}}]},
      {"name": "B", "components": [{"class": "Probe", "fields": {"label": "B"}}]},
      {"name": "Button", "ui": {"kind": "button", "onClick": [{"object": "A", "class": "Probe", "op": "Ping"},
                                                            {"object": "B", "class": "Probe", "op": "Ping"}]}}]})"}}};
  world.boot();
  world.engine().destroy(world.object("A"));
  world.frames(1);
  // True means the button accepted the tap, not that each of its calls found its target.
  EXPECT_TRUE(world.engine().tap(world.object("Button")));
  EXPECT_EQ(world.journal().lines({"Ping"}), (Lines{"B.Ping"}));
  // An ASSERT, because the next line indexes the first error and must not run on an empty list.
  ASSERT_EQ(world.errors().size(), 1u);
  EXPECT_NE(world.errors()[0].find("\"A\""), std::string::npos) << world.errors()[0];
}

}  // namespace
}  // namespace engine::testing
