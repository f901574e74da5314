#pragma once

#include <map>
#include <set>
#include <string>

#include "window/input/TouchControls.h"
#include "window/platform/Platform.h"

namespace window {

// What the game controllers hold, from the platform's controller events; several at once count as one
// (a button held on any, the stick pushed furthest). What they ask of the game:
// - driving (the pedals' or the wheel's screen): the left stick or the d-pad steers, proportionally
//   from the stick; the right trigger is the gas, the left one the brake (and reverse);
// - on foot: the left stick (or the d-pad) walks;
// - elsewhere nothing: the d-pad moves the menus' focus instead (the window does that).
// These go to the engine's "Horizontal" and "Vertical" axes, beside the keys', so the physics reads one
// set of driving controls whatever feeds it.
class PadInput {
 public:
  // Takes a controller event into the state; false for any other event.
  bool handle(const PlatformEvent& e);
  // Every button and axis at rest (the app went away: their releases would never be heard).
  void releaseAll();

  // Whether a button is held on any controller.
  bool held(const std::string& button) const;
  // The axis pushed furthest, over every controller; 0 for one never reported.
  float axis(const std::string& name) const;

  // The share of the engine's axes ("Horizontal", "Vertical") for the controls shown; a stick reads
  // 0 within `deadZone` of its middle and starts again from 0 past it.
  struct Axes {
    float horizontal = 0, vertical = 0;
  };
  Axes axes(ControlsMode mode, float deadZone) const;

  // Whether a stick past `deadZone` or a trigger past a small rest is held now: someone plays with a
  // controller.
  bool moved(float deadZone) const;

 private:
  std::map<long long, std::set<std::string>> buttons_;
  std::map<long long, std::map<std::string, float>> axes_;
};

}  // namespace window
