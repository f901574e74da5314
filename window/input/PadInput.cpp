/*
 * Keeps the buttons and axes of each controller as its events report them, and works out the
 * game's axes from that state on demand. handle() does the recording; held() and axis() merge the
 * controllers into one, and axes() and moved() read only through those two.
 */
#include "window/input/PadInput.h"

#include <algorithm>
#include <cmath>

namespace window {

namespace {

// A trigger resting a little off zero (worn springs) presses nothing.
constexpr float kTriggerRest = 0.05f;

// Needed before std::clamp, which hands a NaN straight back. An infinite value also becomes 0, not
// full deflection.
float finite(float v) {
  return std::isfinite(v) ? v : 0.0f;
}

// One stick axis past its dead zone, rescaled so it starts from 0 at the edge (no jump there).
float beyond(float v, float deadZone) {
  const float size = std::abs(v);
  // The second test also avoids dividing by zero. With a dead zone of 0.2, -0.6 gives -(0.6 - 0.2)
  // / 0.8 = -0.5.
  if (size <= deadZone || deadZone >= 1) return 0;
  return std::copysign((std::min(size, 1.0f) - deadZone) / (1 - deadZone), v);
}

}  // namespace

bool PadInput::handle(const PlatformEvent& e) {
  switch (e.kind) {
    case PlatformEvent::Kind::PadDown:
      buttons_[e.pointer].insert(e.key);
      return true;
    case PlatformEvent::Kind::PadUp:
      if (auto it = buttons_.find(e.pointer); it != buttons_.end()) it->second.erase(e.key);
      return true;
    case PlatformEvent::Kind::PadAxis:
      axes_[e.pointer][e.key] = std::clamp(finite(e.value), -1.0f, 1.0f);
      return true;
    case PlatformEvent::Kind::PadRemoved:
      // An unplugged controller sends no more releases, so its buttons and axes would otherwise
      // stay held.
      buttons_.erase(e.pointer);
      axes_.erase(e.pointer);
      return true;
    default:
      return false;
  }
}

void PadInput::releaseAll() {
  buttons_.clear();
  axes_.clear();
}

bool PadInput::held(const std::string& button) const {
  for (const auto& [pad, down] : buttons_) {
    if (down.contains(button)) return true;
  }
  return false;
}

float PadInput::axis(const std::string& name) const {
  float furthest = 0;
  for (const auto& [pad, values] : axes_) {
    // The comparison is strict, so on equal deflection the controller with the lowest id wins.
    if (auto it = values.find(name); it != values.end() && std::abs(it->second) > std::abs(furthest))
      furthest = it->second;
  }
  return furthest;
}

PadInput::Axes PadInput::axes(ControlsMode mode, float deadZone) const {
  // Opposite directions cancel to 0, even when pressed on two different controllers.
  const float padX = (held("dpright") ? 1.0f : 0.0f) - (held("dpleft") ? 1.0f : 0.0f);
  const float padY = (held("dpup") ? 1.0f : 0.0f) - (held("dpdown") ? 1.0f : 0.0f);
  Axes out;
  switch (mode) {
    case ControlsMode::Buttons:
    case ControlsMode::Wheel: {
      out.horizontal = std::clamp(beyond(axis("leftx"), deadZone) + padX, -1.0f, 1.0f);
      const auto trigger = [this](const char* name) {
        const float v = std::max(axis(name), 0.0f);
        // Rescaled so the pull starts from 0 past the rest: 0.525 gives 0.475 / 0.95 = 0.5.
        return v <= kTriggerRest ? 0.0f : (v - kTriggerRest) / (1 - kTriggerRest);
      };
      // Gas and brake pulled equally cancel out.
      out.vertical = trigger("righttrigger") - trigger("lefttrigger");
      break;
    }
    case ControlsMode::OnFoot: {
      // The dead zone is round, as the on-screen joystick's: a thumb resting off-centre walks nowhere.
      const float x = axis("leftx"), y = -axis("lefty");
      const float length = std::hypot(x, y);
      // The strict test also keeps a centred stick from dividing by a zero length. With a dead
      // zone of 0.2, (0.3, 0.4) has length 0.5, scales to 0.375 and gives (0.225, 0.3), the same
      // direction.
      if (length > deadZone && deadZone < 1) {
        const float scaled = (std::min(length, 1.0f) - deadZone) / (1 - deadZone);
        out.horizontal = x / length * scaled;
        out.vertical = y / length * scaled;
      }
      // The d-pad adds a full step, so the sum is clamped again, on each axis by itself.
      out.horizontal = std::clamp(out.horizontal + padX, -1.0f, 1.0f);
      out.vertical = std::clamp(out.vertical + padY, -1.0f, 1.0f);
      break;
    }
    case ControlsMode::Hidden:
      break;
  }
  return out;
}

bool PadInput::moved(float deadZone) const {
  // The triggers use the same rest as axes(), so one too slack to give gas does not count as play
  // either.
  return std::abs(axis("leftx")) > deadZone || std::abs(axis("lefty")) > deadZone ||
         axis("lefttrigger") > kTriggerRest || axis("righttrigger") > kTriggerRest;
}

}  // namespace window
