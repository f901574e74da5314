// The on-screen driving controls and the joystick as fingers meet them: which finger holds what,
// what the engine's input then reads, which controls a scene calls for, and their layout file.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/JsonFile.h"
#include "engine/SceneDataError.h"
#include "tests/unit/EngineProbe.h"
#include "window/input/TouchControls.h"

namespace window {
namespace {

// A place on the screen in pixels, with y growing downwards, so a larger y is nearer the bottom
// edge.
struct Point {
  float x, y;
};

// A rectangle's x and y are its top-left corner, so half its size is added to reach the middle.
Point centre(const ScreenRect& r) {
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// The controls on a 1920 x 1080 screen (the canvas itself), with the shipped defaults.
class Fingers {
 public:
  // The mode has to be set before a finger goes down, because fingers land on the controls of the
  // current mode. Both members are already built when this body runs.
  explicit Fingers(ControlsMode mode) : screen_(1920, 1080) { controls_.update(mode, screen_); }

  // Asks the controls where they stand now, so the tests hold no coordinates of their own. A
  // control that the mode lacks fails the test but does not stop it: the caller goes on with an
  // empty rectangle at 0, 0.
  ScreenRect rect(Control c) const {
    for (const ControlLook& look : controls_.place(controls_.mode(), screen_)) {
      if (look.control == c) return look.rect;
    }
    ADD_FAILURE() << "no such control in this mode";
    return {};
  }
  Point at(Control c) const { return centre(rect(c)); }
  // A point on the wheel's circle at `degrees` (0 to the right, clockwise as the screen shows it).
  Point onWheel(float degrees, float share = 0.8f) const {
    // The angle grows clockwise because y points down: 0 degrees is the right side of the wheel,
    // 90 its lowest point. `share` is how far out from the hub the finger lies, as a part of the
    // radius: 0.8 is well onto the rim, 0.05 almost on the hub.
    const ScreenRect r = rect(Control::Wheel);
    const float a = degrees * 3.14159265f / 180.0f, radius = r.width / 2 * share;
    return {centre(r).x + std::cos(a) * radius, centre(r).y + std::sin(a) * radius};
  }

  // The result says whether the controls claim this finger. False leaves it to the UI, and a
  // claimed finger need not be holding anything.
  bool down(long long f, Point p) { return controls_.fingerDown(f, p.x, p.y); }
  bool move(long long f, Point p) { return controls_.fingerMove(f, p.x, p.y); }
  bool up(long long f, Point p) { return controls_.fingerUp(f, p.x, p.y); }
  // Writes the present state of the controls into the one `input_` and returns that same object,
  // so call it again after each finger event: what was read before does not follow the fingers by
  // itself.
  engine::Input& read() {
    controls_.write(input_);
    return input_;
  }
  TouchControls& controls() { return controls_; }
  const UiLayout& screen() const { return screen_; }

 private:
  UiLayout screen_;
  TouchControls controls_;
  engine::Input input_;
};

// The whole driving state after a step. Whatever a step leaves out is expected to be off or
// centred, so `{}` means that nothing is held and the wheel is straight.
struct Expected {
  bool gas = false, brake = false, left = false, right = false;
  float wheel = 0;
};

// The wheel gets a tolerance because its value comes from angles rebuilt out of sines and cosines;
// the flags must match exactly.
void expectDriving(const engine::DrivingControls& d, const Expected& e) {
  EXPECT_EQ(d.gas, e.gas);
  EXPECT_EQ(d.brake, e.brake);
  EXPECT_EQ(d.left, e.left);
  EXPECT_EQ(d.right, e.right);
  EXPECT_NEAR(d.wheel, e.wheel, 1e-3);
}

// One thing the fingers do and the full state expected right after it. `act` may hold checks of
// its own, such as whether the finger was claimed.
struct Step {
  const char* what;
  std::function<void(Fingers&)> act;
  Expected then;
};

// The steps share one set of fingers, so each starts from what the earlier ones left held, and
// their order matters. A failed check does not stop the run; the trace names the step it belongs
// to.
void play(Fingers& f, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(f);
    expectDriving(f.read().driving(), s.then);
  }
}

TEST(WindowTouchControlsTest, APedalAndTheWheelAreHeldByTwoFingersAtOnce) {
  Fingers hands(ControlsMode::Wheel);
  // A spot away from both the wheel and the pedals, for a finger to slide off to.
  const Point middle{960, 300};
  play(hands,
       {
           {"a thumb on the gas",
            [](Fingers& f) { EXPECT_TRUE(f.down(1, f.at(Control::Gas))); },
            {.gas = true}},
           {"another takes the wheel at its right",
            [](Fingers& f) { EXPECT_TRUE(f.down(2, f.onWheel(0))); },
            {.gas = true}},
           {"and turns it a quarter clockwise",
            [](Fingers& f) {
              // The wheel follows the change of the finger's angle since it went down, not the
              // angle itself. From 0 to 90 degrees is a quarter turn, and with full lock at 180
              // degrees that reads 90 / 180 = 0.5.
              f.move(2, f.onWheel(45));
              f.move(2, f.onWheel(90));
            },
            {.gas = true, .wheel = 0.5f}},
           {"the gas thumb slides off the pedal: the gas lets go, the wheel stays",
            [&](Fingers& f) { f.move(1, middle); },
            {.wheel = 0.5f}},
           {"and back onto it",
            [](Fingers& f) { f.move(1, f.at(Control::Gas)); },
            {.gas = true, .wheel = 0.5f}},
           {"onto the brake: a finger keeps the pedal it went down on",
            [](Fingers& f) { f.move(1, f.at(Control::Brake)); },
            {.wheel = 0.5f}},
           {"the wheel on past a full lock stops there",
            [](Fingers& f) {
              // The finger goes on in steps of 45 degrees so that each move has a clear direction;
              // a jump of half a circle could be read either way round. It has come 270 degrees in
              // all, but the wheel stops at 180, which is 1. The next step goes back 90 degrees
              // and must read 0.5: had the extra 90 been stored, the wheel would still be at full
              // lock.
              for (float a : {135.0f, 180.0f, 225.0f, 270.0f}) f.move(2, f.onWheel(a));
            },
            {.wheel = 1.0f}},
           {"turning back moves it at once, not after the overshoot",
            [](Fingers& f) { f.move(2, f.onWheel(180)); },
            {.wheel = 0.5f}},
           {"near the hub the wheel holds still",
            [](Fingers& f) { f.move(2, f.onWheel(0, 0.05f)); },
            {.wheel = 0.5f}},
           {"the wheel's finger lifts: it springs back",
            [](Fingers& f) { EXPECT_TRUE(f.up(2, f.onWheel(0))); },
            {}},
           {"the pedal finger lifts too", [](Fingers& f) { EXPECT_TRUE(f.up(1, f.at(Control::Brake))); }, {}},
       });
}

TEST(WindowTouchControlsTest, FingersLiftInEitherOrderAndASecondOnTheWheelHoldsNothing) {
  Fingers hands(ControlsMode::Wheel);
  play(hands, {
                  {"brake and wheel",
                   [](Fingers& f) {
                     // The pedal goes down first here and also lifts first, while the test above
                     // lets the wheel go first. The turn is 45 degrees anticlockwise, so -45 / 180
                     // = -0.25.
                     f.down(1, f.at(Control::Brake));
                     f.down(2, f.onWheel(0));
                     f.move(2, f.onWheel(-45));
                   },
                   {.brake = true, .wheel = -0.25f}},
                  {"a third finger on the wheel turns nothing",
                   [](Fingers& f) {
                     // The wheel already has its finger, so this one steers nothing, yet it is
                     // still claimed: otherwise the UI would take it as a tap.
                     EXPECT_TRUE(f.down(3, f.onWheel(90)));
                     f.move(3, f.onWheel(180));
                   },
                   {.brake = true, .wheel = -0.25f}},
                  {"the brake lifts first; the wheel stays turned",
                   [](Fingers& f) { f.up(1, f.at(Control::Brake)); },
                   {.wheel = -0.25f}},
                  {"the wheel's own finger lifts", [](Fingers& f) { f.up(2, f.onWheel(-45)); }, {}},
                  {"the third finger, still down, has not taken the wheel over",
                   [](Fingers& f) { f.move(3, f.onWheel(270)); },
                   {}},
                  {"two fingers on the gas: it holds until both are gone",
                   [](Fingers& f) {
                     // The spare finger lifts far from the wheel. A lift is matched by the
                     // finger's number, so its position does not matter here.
                     f.up(3, {0, 0});
                     f.down(4, f.at(Control::Gas));
                     f.down(5, f.at(Control::Gas));
                     // The pedal reads as pressed while at least one finger holds it, so lifting
                     // finger 4 leaves finger 5 pressing.
                     f.up(4, f.at(Control::Gas));
                   },
                   {.gas = true}},
              });
}

TEST(WindowTouchControlsTest, TouchButtonModeHasArrowsWhereTheWheelModeHasTheWheel) {
  // Builds a fresh set of fingers for each mode and lists the controls in the order `place`
  // returns them.
  auto controlsOf = [](ControlsMode mode) {
    Fingers f(mode);
    std::vector<Control> out;
    for (const ControlLook& look : f.controls().place(mode, f.screen())) out.push_back(look.control);
    return out;
  };
  // The order is checked as well as the set. The corner test further down takes the gas pedal as
  // entry 3 of this list.
  EXPECT_EQ(controlsOf(ControlsMode::Buttons),
            (std::vector<Control>{Control::Left, Control::Right, Control::Brake, Control::Gas}));
  EXPECT_EQ(controlsOf(ControlsMode::Wheel),
            (std::vector<Control>{Control::Wheel, Control::Brake, Control::Gas}));
  EXPECT_EQ(controlsOf(ControlsMode::OnFoot), (std::vector<Control>{Control::Joystick}));
  EXPECT_TRUE(controlsOf(ControlsMode::Hidden).empty());

  // Where the left arrow is in mode 0, mode 2 has its wheel: the same finger steers differently.
  Fingers buttons(ControlsMode::Buttons);
  // Taken as a plain point, so that it can be used again in wheel mode, where asking for the left
  // arrow would fail.
  const Point leftArrow = buttons.at(Control::Left);
  play(buttons, {{"left arrow", [&](Fingers& f) { f.down(1, leftArrow); }, {.left = true}},
                 {"and the right one with another finger",
                  [](Fingers& f) { f.down(2, f.at(Control::Right)); },
                  {.left = true, .right = true}}});
  Fingers wheel(ControlsMode::Wheel);
  // The finger is claimed by the wheel, but nothing is turned yet: going down only sets the angle
  // that later moves are measured from.
  play(wheel, {{"the same spot", [&](Fingers& f) { EXPECT_TRUE(f.down(1, leftArrow)); }, {}}});
  // Away from every control the finger is the UI's.
  EXPECT_FALSE(wheel.down(2, {960, 540}));
  // The lift of a finger that was not claimed when it went down is the UI's too; otherwise a tap
  // on a button would never be completed.
  EXPECT_FALSE(wheel.up(2, {960, 540}));
}

// Two ways of letting go are set side by side: a change of mode drops what is held but remembers
// the finger, while `releaseAll` forgets the finger as well.
TEST(WindowTouchControlsTest, AChangeOfModeLetsGoAndTheFingerStaysOutOfTheUi) {
  Fingers f(ControlsMode::Buttons);
  ASSERT_TRUE(f.down(1, f.at(Control::Gas)));
  expectDriving(f.read().driving(), {.gas = true});
  // The bus is frozen at a stop: the controls go.
  f.controls().update(ControlsMode::Hidden, f.screen());
  expectDriving(f.read().driving(), {});
  // Driving again, the thumb still down on the pedal's place holds nothing until it lifts and comes back.
  f.controls().update(ControlsMode::Buttons, f.screen());
  // A move cannot start a hold; only a finger going down does. Without this rule the bus would
  // pull away by itself as soon as the pedals came back.
  f.move(1, f.at(Control::Gas));
  expectDriving(f.read().driving(), {});
  EXPECT_TRUE(f.up(1, f.at(Control::Gas))) << "its lift must tap no button under it";
  ASSERT_TRUE(f.down(1, f.at(Control::Gas)));
  expectDriving(f.read().driving(), {.gas = true});
  f.controls().releaseAll();
  expectDriving(f.read().driving(), {});
  // After `releaseAll` the finger is no longer known, so its lift is not claimed, unlike the lift
  // after the change of mode above.
  EXPECT_FALSE(f.up(1, f.at(Control::Gas)));
}

TEST(WindowTouchControlsTest, JoystickHasADeadZoneAndStopsAtItsRim) {
  struct Case {
    const char* what;
    float dx, dy;  // the finger from the base's centre, in knob travels (y down)
    float x, y;
  };
  // Read from the defaults, so the cases on its edge still fit if the default changes.
  const float deadZone = ControlsLayout{}.deadZone;
  // Past the dead zone the rest of the travel is stretched over 0 to 1. With a dead zone of 0.2,
  // for example, the half-way finger is at 0.6, which gives (0.6 - 0.2) / (1 - 0.2) = 0.5. On the
  // far diagonal the length is cut to 1 and the direction kept, so each axis reads 1 / sqrt(2) =
  // 0.70711.
  const Case cases[] = {
      {"at rest", 0, 0, 0, 0},
      {"a resting thumb's creep", 0.1f, 0, 0, 0},
      {"the dead zone's edge", deadZone, 0, 0, 0},
      {"half way past the dead zone", (1 + deadZone) / 2, 0, 0.5f, 0},
      {"full right", 1, 0, 1, 0},
      {"up the screen is forward", 0, -1, 0, 1},
      {"far below the base: full back, no more", 0, 3, 0, -1},
      {"far off on a diagonal keeps its direction", 3, -3, 0.70711f, 0.70711f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New fingers for each case, so no hold carries over from the one before.
    Fingers f(ControlsMode::OnFoot);
    const ScreenRect base = f.rect(Control::Joystick);
    // How far the knob can move from the centre: 0.55 of the base's half width. The cases count in
    // this unit, so it has to agree with the travel the controls themselves use.
    const float travel = base.width / 2 * 0.55f;
    const Point mid = centre(base);
    ASSERT_TRUE(f.down(1, mid));
    f.move(1, {mid.x + c.dx * travel, mid.y + c.dy * travel});
    const engine::Joystick& j = f.read().joystick();
    EXPECT_NEAR(j.x, c.x, 1e-3);
    EXPECT_NEAR(j.y, c.y, 1e-3);
    // A second finger on the base does not take it over when the first lifts.
    f.down(2, mid);
    // Full right, so that a wrongly taken over stick would read 1 below and not pass by chance as
    // a centred one.
    f.move(2, {mid.x + travel, mid.y});
    f.up(1, mid);
    EXPECT_EQ(f.read().joystick().x, 0);
    EXPECT_EQ(f.read().driving().gas, false);
  }
}

// The corners of every screen shape: the controls hug the real bottom corners, scaled with the
// canvas, and none of them lies over a button of the route scenes' HUD.
TEST(WindowTouchControlsTest, ControlsSitInTheBottomCornersClearOfTheRouteHud) {
  // The layout file itself is loaded here, not the built-in defaults, so an edit to either that
  // file or the scene is checked against the other.
  const ControlsLayout layout = ControlsLayout::load(BUSGAME_SOURCE_DIR);
  const nlohmann::json scene =
      engine::JsonFile::read(std::string(BUSGAME_SOURCE_DIR) + "/scenes/HolderBus.json", "HolderBus.json");
  // The HUD's buttons (the HUD fills the screen; its groups have no rectangle of their own).
  std::vector<std::pair<std::string, engine::UiElement>> buttons;
  // Goes down the tree and stops at each button, so anything inside a button is not looked at. The
  // test for "ui" comes first because reading a missing key from constant JSON is not allowed.
  std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& o) {
    if (o.contains("ui") && o["ui"]["kind"] == "button") {
      engine::UiElement ui;
      const auto& r = o["ui"]["rect"];
      ui.rect = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
      ui.anchor = *engine::kAnchorNames.parse(o["ui"]["anchor"].get<std::string>());
      buttons.emplace_back(o["name"].get<std::string>(), ui);
      return;
    }
    for (const auto& child : o.value("children", nlohmann::json::array())) collect(child);
  };
  for (const auto& o : scene["objects"]) {
    if (o["name"] == "Canvas") {
      for (const auto& c : o["children"]) {
        if (c["name"] == "HUD") collect(c);
      }
    }
  }
  // Guards against an empty pass: if the canvas or the HUD were renamed, no button would be found
  // and the overlap checks below would check nothing.
  ASSERT_GE(buttons.size(), 8u);
  // Strict comparisons, so two rectangles that only share an edge do not overlap.
  auto overlap = [](const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  struct Screen {
    int width, height;
  };
  // Wide, very wide and nearly square screens, and last the canvas's own size.
  for (Screen s : {Screen{1280, 720}, Screen{2400, 1080}, Screen{1024, 768}, Screen{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const UiLayout screen(s.width, s.height);
    const float k = screen.scale();
    TouchControls controls(layout);
    for (ControlsMode mode : {ControlsMode::Buttons, ControlsMode::Wheel, ControlsMode::OnFoot}) {
      for (const ControlLook& look : controls.place(mode, screen)) {
        const ScreenRect& r = look.rect;
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.width, static_cast<float>(s.width) + 0.01f);
        EXPECT_LE(r.y + r.height, static_cast<float>(s.height) + 0.01f);
        // In the bottom half, on its own side.
        EXPECT_GT(r.y, static_cast<float>(s.height) / 2 - 1);
        const bool rightSide = look.control == Control::Gas || look.control == Control::Brake;
        // One check for both sides: the pedals must begin right of the middle, and the arrows, the
        // wheel and the joystick must not.
        EXPECT_EQ(r.x > static_cast<float>(s.width) / 2, rightSide);
        for (const auto& [name, ui] : buttons) {
          // The door button stands in for the pedals while the driver is on foot; it is gone by the
          // time they show.
          if (name == "Door" && mode != ControlsMode::OnFoot) continue;
          // The buttons are placed against the whole screen, which is right only because the HUD
          // fills it.
          EXPECT_FALSE(overlap(r, screen.place(ui, screen.screen()))) << name << " lies under a control";
        }
      }
    }
    // The gas pedal's corner keeps its distance from the screen's bottom-right corner, scaled.
    const ScreenRect gas = controls.place(ControlsMode::Buttons, screen)[3].rect;
    // The margins are 50 and 40 canvas units, scaled with the screen. At 1920 x 1080, where the
    // scale is 1, the pedal ends at x = 1870 and y = 1040.
    EXPECT_NEAR(gas.x + gas.width, static_cast<float>(s.width) - 50 * k, 0.01);
    EXPECT_NEAR(gas.y + gas.height, static_cast<float>(s.height) - 40 * k, 0.01);
  }
}

// A level in small: a HUD over a backdrop, a see-through cut-scene shade and a small card that may
// lie over it, the bus and the on-foot driver.
const char* kLevel = R"({"objects": [
    {"name": "Canvas", "children": [
      {"name": "Backdrop", "ui": {"kind": "panel", "anchor": "stretch", "color": "#000000ff"}},
      {"name": "HUD", "ui": {"kind": "panel", "anchor": "stretch", "color": "#00000000"}, "children": [
        {"name": "Pause", "ui": {"kind": "button", "rect": [60, -60, 90, 90], "anchor": "top-left"}}]},
      {"name": "Shade", "active": false, "ui": {"kind": "panel", "anchor": "stretch", "color": "#00000040"}},
      {"name": "Card", "active": false, "ui": {"kind": "panel", "rect": [0, 0, 600, 400], "color": "#000000ff"}}]},
    {"name": "Bus", "body": {"shape": "box", "size": [2.5, 3, 11], "mass": 8000, "constraints": "freeze-all"},
     "vehicle": {}},
    {"name": "Walker", "active": false, "body": {"shape": "capsule", "size": [0.6, 1.8, 0.6], "mass": 70},
     "walker": {}}]})";

// Each case changes the small level in one or two ways and asks which controls it calls for. The
// level starts with the bus frozen and the walker off, so without a change nothing shows.
TEST(WindowTouchControlsTest, TheSceneCallsForPedalsWhileABusIsDrivenAndTheJoystickOnFoot) {
  using engine::testing::ProbeWorld;
  struct Case {
    const char* what;
    std::function<void(ProbeWorld&)> set;
    int controlMode;
    ControlsMode expected;
  };
  // Lifting the freeze on the body is what makes the bus count as driven; nothing needs to move.
  auto free = [](ProbeWorld& w) { w.object("Bus").body->constraints = engine::BodyConstraints::None; };
  auto walk = [](ProbeWorld& w) { w.object("Walker").setActive(true); };
  const std::vector<Case> cases = {
      {"the bus frozen at its start, nobody on foot", [](ProbeWorld&) {}, 0, ControlsMode::Hidden},
      {"the driver walks", walk, 0, ControlsMode::OnFoot},
      {"the bus is free: touch buttons", free, 0, ControlsMode::Buttons},
      {"the bus is free: steering wheel", free, 2, ControlsMode::Wheel},
      {"a mode the package does not know drives by buttons", free, 1, ControlsMode::Buttons},
      {"driving wins over a driver still about",
       [&](ProbeWorld& w) {
         free(w);
         walk(w);
       },
       2, ControlsMode::Wheel},
      {"the bus's object is off",
       [&](ProbeWorld& w) {
         free(w);
         w.object("Bus").setActive(false);
       },
       0, ControlsMode::Hidden},
      {"the HUD is off (paused, at a stop)",
       [&](ProbeWorld& w) {
         free(w);
         w.object("Canvas/HUD").setActive(false);
       },
       0, ControlsMode::Hidden},
      {"a see-through shade over the HUD (a cut-scene)",
       [&](ProbeWorld& w) {
         // The walker alone would bring up the joystick, so a hidden result can only come from the
         // shade. The shade covers the whole screen and comes after the HUD; the opaque backdrop
         // covers it too but comes before the HUD, and so hides nothing.
         walk(w);
         w.object("Canvas/Shade").setActive(true);
       },
       0, ControlsMode::Hidden},
      {"a small card over the HUD leaves them",
       [&](ProbeWorld& w) {
         // The card is opaque and comes after the HUD as well, but at 600 x 400 it does not fill
         // the screen, so the pedals stay.
         free(w);
         w.object("Canvas/Card").setActive(true);
       },
       0, ControlsMode::Buttons},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so that objects switched on or freed in one do not reach the
    // next.
    ProbeWorld world{{{"Level", kLevel}}};
    world.boot();
    c.set(world);
    world.engine().run().mobileControlMode = c.controlMode;
    const UiLayout screen(1280, 720);
    // The UI is laid out here, after the case's changes, so a shade or card that was just switched
    // on is part of what is judged.
    EXPECT_EQ(TouchControls::modeFor(world.engine().scenes(), world.engine().run(), ControlsLayout{},
                                     screen.layout(world.engine().scenes()), screen.screen()),
              c.expected);
  }
  // A layout naming a HUD the scene does not have shows nothing.
  ProbeWorld world{{{"Level", kLevel}}};
  world.boot();
  // The bus is driven, which would show the buttons under the default HUD path, so the wrong path
  // alone accounts for the hidden result.
  free(world);
  ControlsLayout elsewhere;
  elsewhere.hud = "Canvas/Nothing";
  const UiLayout screen(1280, 720);
  EXPECT_EQ(TouchControls::modeFor(world.engine().scenes(), world.engine().run(), elsewhere,
                                   screen.layout(world.engine().scenes()), screen.screen()),
            ControlsMode::Hidden);
}

TEST(WindowTouchControlsTest, LayoutFileIsReadAndRefusedWhenBad) {
  // Samples of the shipped file are held against the built-in defaults, so that the two do not
  // drift apart.
  const ControlsLayout shipped = ControlsLayout::load(BUSGAME_SOURCE_DIR);
  const ControlsLayout defaults;
  EXPECT_EQ(shipped.hud, defaults.hud);
  EXPECT_EQ(shipped.escape, defaults.escape);
  EXPECT_EQ(shipped.gas.rect.width, defaults.gas.rect.width);
  EXPECT_EQ(shipped.wheelMaxTurn, defaults.wheelMaxTurn);

  // A file that sets only a few values. A rectangle is x, y, width, height, so the gas pedal's
  // height is the fourth number, 200.
  const ControlsLayout read = ControlsLayout::fromJson(
      nlohmann::json::parse(R"({"gas": {"rect": [-10, 20, 100, 200], "anchor": "right"},
                                "joystick": {"deadZone": 0.3}, "escape": ["Back"],
                                "pad": {"a": ["Okay", "Door"]}, "tilt": {"fullLock": 45}})"),
      "controls.json");
  EXPECT_EQ(read.gas.anchor, engine::Anchor::Right);
  EXPECT_EQ(read.gas.rect.height, 200);
  EXPECT_EQ(read.brake.rect.x, defaults.brake.rect.x) << "what the file leaves out keeps its default";
  EXPECT_FLOAT_EQ(read.deadZone, 0.3f);
  // A section that is present but incomplete also keeps its other defaults: only the joystick's
  // dead zone was given.
  EXPECT_EQ(read.joystick.rect.width, defaults.joystick.rect.width);
  EXPECT_EQ(read.escape, std::vector<std::string>{"Back"});
  EXPECT_EQ(read.padA, (std::vector<std::string>{"Okay", "Door"}));
  EXPECT_EQ(read.padX, defaults.padX);
  EXPECT_FLOAT_EQ(read.tiltFullLock, 45);
  EXPECT_FLOAT_EQ(read.tiltDeadZone, defaults.tiltDeadZone);

  // `where` is the path to the offending value inside the file, with list entries counted from 0:
  // a width of 0 in the gas rectangle is "/gas/rect/2".
  struct Bad {
    const char* json;
    const char* where;
  };
  // Some of these are valid elsewhere and refused only here: "stretch" is an anchor for UI panels
  // but not for a pedal, and "maxTurn" belongs to the wheel, not to an arrow. A dead zone of 1
  // would leave the stick no travel, and a full lock of 8 degrees would lie inside a dead zone of
  // 10.
  const Bad bad[] = {
      {R"({"pedal": {}})", "/pedal"},
      {R"({"gas": []})", "/gas"},
      {R"({"gas": {"rect": [0, 0, 100]}})", "/gas/rect"},
      {R"({"gas": {"rect": [0, 0, 0, 100]}})", "/gas/rect/2"},
      {R"({"gas": {"rect": [0, "up", 10, 100]}})", "/gas/rect/1"},
      {R"({"brake": {"anchor": "stretch"}})", "/brake/anchor"},
      {R"({"brake": {"anchor": "middle"}})", "/brake/anchor"},
      {R"({"left": {"size": 3}})", "/left/size"},
      {R"({"left": {"maxTurn": 90}})", "/left/maxTurn"},
      {R"({"wheel": {"maxTurn": 0}})", "/wheel/maxTurn"},
      {R"({"joystick": {"deadZone": 1}})", "/joystick/deadZone"},
      {R"({"hud": ""})", "/hud"},
      {R"({"escape": "Pause"})", "/escape"},
      {R"({"escape": ["Pause", 3]})", "/escape/1"},
      {R"({"pad": {"b": ["Back"]}})", "/pad/b"},
      {R"({"pad": {"y": [""]}})", "/pad/y/0"},
      {R"({"pad": {"deadZone": -0.1}})", "/pad/deadZone"},
      {R"({"tilt": []})", "/tilt"},
      {R"({"tilt": {"deadZone": 10, "fullLock": 8}})", "/tilt/fullLock"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.json);
    try {
      ControlsLayout::fromJson(nlohmann::json::parse(b.json), "controls.json");
      // Reached only when the bad layout was accepted without an exception.
      ADD_FAILURE() << "taken";
    } catch (const engine::SceneDataError& e) {
      // The name handed to `fromJson` must come back in the error, so that a message can tell
      // which file to mend.
      EXPECT_EQ(e.file(), "controls.json");
      EXPECT_EQ(e.where(), b.where) << e.reason();
    }
  }
}

}  // namespace
}  // namespace window
