#pragma once

#include <map>
#include <vector>

#include "window/input/ControlsLayout.h"
#include "window/ui/UiLayout.h"

namespace engine {
class Input;
class SceneManager;
struct RunSettings;
}  // namespace engine

namespace window {

// Which set of on-screen controls the game calls for this frame.
enum class ControlsMode {
  Hidden,
  Buttons,  // pedals with left and right arrows (the vehicle package's mode 0)
  Wheel,    // pedals with the steering wheel (mode 2)
  OnFoot,   // the driver's joystick
};

enum class Control { None, Gas, Brake, Left, Right, Wheel, Joystick };

// One control where it is drawn, with what the engine's input holds for it.
struct ControlLook {
  Control control = Control::None;
  ScreenRect rect;
  bool held = false;
  float wheelTurn = 0;         // degrees, positive to the right
  float knobX = 0, knobY = 0;  // the joystick's knob from the base's centre, pixels, y down
};

// The vehicle package's on-screen driving controls and the driver's joystick: which show, which
// finger holds which, and what they tell the engine's input.
//
// They show while the HUD named by the layout is active and no full-screen panel lies over it (a
// cut-scene, the pause or an ad panel), and then:
// - the pedals with the arrows (mode 0, or any mode but 2) or the wheel (mode 2) while a bus is
//   driven: an active object with car-controller data whose rigid body is not frozen;
// - otherwise the joystick while the on-foot driver (an active object with walker data) is out.
//
// Each finger keeps the control it went down on until it lifts: it never slides onto another one.
// A pedal or an arrow is held while its finger is over it (sliding off lets go, sliding back presses
// again); the wheel and the joystick follow their finger wherever it goes. A finger that went down
// on a control that has gone since (the mode changed under it) holds nothing, and its lift taps no
// button either.
class TouchControls {
 public:
  explicit TouchControls(ControlsLayout layout = {}) : layout_(std::move(layout)) {}

  const ControlsLayout& layout() const { return layout_; }
  void setLayout(ControlsLayout layout);

  // The rule above, from the loaded scenes and their UI as laid out this frame.
  static ControlsMode modeFor(engine::SceneManager& scenes, const engine::RunSettings& run,
                              const ControlsLayout& layout, const std::vector<PlacedUi>& placed,
                              const ScreenRect& screen);

  // The mode and screen for the fingers that follow; a change of mode lets go of every control.
  void update(ControlsMode mode, const UiLayout& screen);
  ControlsMode mode() const { return mode_; }

  // Each true when the finger belongs to the controls (the UI's buttons do not hear it).
  bool fingerDown(long long finger, float x, float y);
  bool fingerMove(long long finger, float x, float y);
  bool fingerUp(long long finger, float x, float y);
  // Every finger and control let go (focus lost: their lifts would never be heard).
  void releaseAll();

  // What the fingers hold, into the engine's driving controls and joystick; all at rest while hidden.
  void write(engine::Input& input) const;

  // Where each control of `mode` lies on `screen`.
  std::vector<ControlLook> place(ControlsMode mode, const UiLayout& screen) const;
  // The same, with what `input` holds: what is drawn.
  std::vector<ControlLook> looks(ControlsMode mode, const UiLayout& screen, const engine::Input& input) const;

 private:
  struct Finger {
    Control control = Control::None;
    float x = 0, y = 0;
    float lastAngle = 0;  // the wheel's finger: its angle about the wheel's centre, radians
  };
  const ControlLook* lookOf(Control control) const;
  bool over(const Finger& f) const;

  ControlsLayout layout_;
  ControlsMode mode_ = ControlsMode::Hidden;
  std::vector<ControlLook> placed_;
  std::map<long long, Finger> fingers_;
  float wheelTurn_ = 0;  // degrees
};

}  // namespace window
