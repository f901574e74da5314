#pragma once

#include <string_view>

namespace engine {

// Pointer state of the current frame. The window (or a play script) sets it before the frame;
// the "this frame" flags and the axes are cleared when the frame ends.
class Input {
 public:
  bool pointerDown() const { return down_; }
  bool pointerUp() const { return up_; }
  bool pointerHeld() const { return held_; }
  float axis(std::string_view name) const;

  void pressPointer();
  void releasePointer();
  void movePointer(float dx, float dy);
  void endFrame();

  // The driving controls chosen in the menu for the rest of the run (not saved): 0 none chosen yet,
  // 1 touch-screen buttons, 2 steering wheel. Route levels read it when they set up their controls.
  int mobileControlChoice = 0;

 private:
  bool down_ = false, up_ = false, held_ = false;
  float dx_ = 0, dy_ = 0;
};

}  // namespace engine
