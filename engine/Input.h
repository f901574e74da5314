#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/Vehicle.h"

namespace engine {

// Pointer state of the current frame and the keys held. The window (or a play script) sets it before
// the frame; the "this frame" flags and the pointer's axes are cleared when the frame ends, held keys
// stay held until they are let go.
//
// The on-screen driving controls and the driver's joystick are held state too: whoever sets them
// (the window from touches, a play script) sets them back.
//
// Axes: "Mouse X" and "Mouse Y" are the pointer's movement this frame; "Horizontal" (right +1, left -1)
// and "Vertical" (up +1, down -1) come from the arrow keys or W, A, S, D, the two cancelling out, with a
// game controller's share on top (its stick or d-pad across, its triggers or stick along), held to -1..1.
class Input {
 public:
  bool pointerDown() const { return down_; }
  bool pointerUp() const { return up_; }
  bool pointerHeld() const { return held_; }
  float axis(std::string_view name) const;

  void pressPointer();
  void releasePointer();
  void movePointer(float dx, float dy);
  // Keys by their lower-case names: "left", "up", "w", "escape", ...
  void pressKey(std::string_view key);
  void releaseKey(std::string_view key);
  bool keyHeld(std::string_view key) const { return keys_.contains(key); }
  // Every key let go, e.g. when the window loses focus and would not hear them come up.
  void releaseAllKeys() { keys_.clear(); }
  void endFrame();
  // A game controller's share of "Horizontal" and "Vertical": held until set again.
  void setPadAxes(float horizontal, float vertical);

  DrivingControls& driving() { return driving_; }
  const DrivingControls& driving() const { return driving_; }
  Joystick& joystick() { return joystick_; }
  const Joystick& joystick() const { return joystick_; }

 private:
  bool down_ = false, up_ = false, held_ = false;
  float dx_ = 0, dy_ = 0;
  std::set<std::string, std::less<>> keys_;
  float padHorizontal_ = 0, padVertical_ = 0;
  DrivingControls driving_;
  Joystick joystick_;
};

}  // namespace engine
