#include "window/input/TouchControls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Input.h"
#include "engine/RunSettings.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace window {

namespace {

bool within(const engine::SceneObject* object, const engine::SceneObject* top) {
  for (; object; object = object->parent()) {
    if (object == top) return true;
  }
  return false;
}

struct Found {
  bool driven = false;
  bool onFoot = false;
};

void search(const engine::SceneObject& object, Found& found) {
  if (!object.activeInHierarchy() || object.destroyed()) return;
  if (object.vehicle && object.body && object.body->constraints != engine::BodyConstraints::FreezeAll) {
    found.driven = true;
  }
  if (object.walker) found.onFoot = true;
  for (const auto& child : object.children()) search(*child, found);
}

float centreX(const ScreenRect& r) {
  return r.x + r.width / 2;
}
float centreY(const ScreenRect& r) {
  return r.y + r.height / 2;
}
float radiusOf(const ScreenRect& r) {
  return std::min(r.width, r.height) / 2;
}

// The joystick's reading for a knob at (dx, dy) pixels from the centre (y down) of a base of radius r.
engine::Joystick stick(float dx, float dy, float r, float deadZone) {
  if (r <= 0) return {};
  float x = dx / r, y = -dy / r;
  const float length = std::hypot(x, y);
  if (length <= deadZone || length == 0) return {};
  const float clamped = std::min(length, 1.0f);
  // Past the dead zone the reading starts again from 0, so it has no jump at the edge.
  const float scaled = (clamped - deadZone) / (1.0f - deadZone);
  return {x / length * scaled, y / length * scaled};
}

}  // namespace

void TouchControls::setLayout(ControlsLayout layout) {
  layout_ = std::move(layout);
  releaseAll();
  mode_ = ControlsMode::Hidden;
  placed_.clear();
}

ControlsMode TouchControls::modeFor(engine::SceneManager& scenes, const engine::RunSettings& run,
                                    const ControlsLayout& layout, const std::vector<PlacedUi>& placed,
                                    const ScreenRect& screen) {
  engine::SceneObject* hud = scenes.findObject(layout.hud);
  if (!hud || hud->destroyed() || !hud->activeInHierarchy()) return ControlsMode::Hidden;
  // A panel over most of the screen, drawn after the HUD and not part of it, hides the controls with
  // the HUD's buttons.
  const float screenArea = screen.width * screen.height;
  bool afterHud = false;
  for (const PlacedUi& p : placed) {
    if (within(p.object, hud)) {
      afterHud = true;
      continue;
    }
    if (!afterHud || p.ui->kind != engine::UiKind::Panel || p.ui->color.a < 0.05f) continue;
    if (p.rect.width * p.rect.height >= 0.9f * screenArea) return ControlsMode::Hidden;
  }
  Found found;
  for (const auto& child : scenes.sceneRoot().children()) search(*child, found);
  if (found.driven) return run.mobileControlMode == 2 ? ControlsMode::Wheel : ControlsMode::Buttons;
  if (found.onFoot) return ControlsMode::OnFoot;
  return ControlsMode::Hidden;
}

std::vector<ControlLook> TouchControls::place(ControlsMode mode, const UiLayout& screen) const {
  std::vector<ControlLook> out;
  auto add = [&](Control c, const ControlPlace& p) {
    out.push_back({.control = c, .rect = screen.placeTarget(p.rect, p.anchor, screen.screen())});
  };
  switch (mode) {
    case ControlsMode::Hidden:
      break;
    case ControlsMode::Buttons:
      add(Control::Left, layout_.left);
      add(Control::Right, layout_.right);
      add(Control::Brake, layout_.brake);
      add(Control::Gas, layout_.gas);
      break;
    case ControlsMode::Wheel:
      add(Control::Wheel, layout_.wheel);
      add(Control::Brake, layout_.brake);
      add(Control::Gas, layout_.gas);
      break;
    case ControlsMode::OnFoot:
      add(Control::Joystick, layout_.joystick);
      break;
  }
  return out;
}

std::vector<ControlLook> TouchControls::looks(ControlsMode mode, const UiLayout& screen,
                                              const engine::Input& input) const {
  std::vector<ControlLook> out = place(mode, screen);
  const engine::DrivingControls& d = input.driving();
  // The keys (and a controller) drive through the axes: the control each stands for is drawn held.
  const float across = input.axis("Horizontal"), along = input.axis("Vertical");
  for (ControlLook& look : out) {
    switch (look.control) {
      case Control::Gas:
        look.held = d.gas || along > 0;
        break;
      case Control::Brake:
        look.held = d.brake || along < 0;
        break;
      case Control::Left:
        look.held = d.left || across < 0;
        break;
      case Control::Right:
        look.held = d.right || across > 0;
        break;
      case Control::Wheel: {
        // As the bus steers: the wheel's value and the keys' on top.
        const float turn = std::clamp(std::clamp(d.wheel, -1.0f, 1.0f) + across, -1.0f, 1.0f);
        look.wheelTurn = turn * layout_.wheelMaxTurn;
        look.held = turn != 0;
        break;
      }
      case Control::Joystick: {
        const engine::Joystick& j = input.joystick();
        float x = std::clamp(j.x, -1.0f, 1.0f) + across, y = std::clamp(j.y, -1.0f, 1.0f) + along;
        // The walk is held to a unit stick (the driver's controller does the same), so is the knob.
        if (const float length = std::hypot(x, y); length > 1) x /= length, y /= length;
        // The knob shows the reading: the dead zone is not drawn.
        const float r = radiusOf(look.rect) * 0.55f;
        look.knobX = x * r;
        look.knobY = -y * r;
        look.held = x != 0 || y != 0;
        break;
      }
      case Control::None:
        break;
    }
  }
  return out;
}

void TouchControls::update(ControlsMode mode, const UiLayout& screen) {
  if (mode != mode_) {
    // The fingers stay ours until they lift, but hold nothing now.
    for (auto& [id, f] : fingers_) f.control = Control::None;
    wheelTurn_ = 0;
    mode_ = mode;
  }
  placed_ = place(mode_, screen);
}

const ControlLook* TouchControls::lookOf(Control control) const {
  for (const ControlLook& look : placed_) {
    if (look.control == control) return &look;
  }
  return nullptr;
}

bool TouchControls::over(const Finger& f) const {
  const ControlLook* look = lookOf(f.control);
  return look && look->rect.contains(f.x, f.y);
}

bool TouchControls::fingerDown(long long finger, float x, float y) {
  // Later controls are drawn on top: they win where two overlap.
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    const ControlLook& look = *it;
    const bool round = look.control == Control::Wheel || look.control == Control::Joystick;
    const bool hit = round ? std::hypot(x - centreX(look.rect), y - centreY(look.rect)) <= radiusOf(look.rect)
                           : look.rect.contains(x, y);
    if (!hit) continue;
    Finger f{.control = look.control, .x = x, .y = y};
    // The wheel and the joystick follow one finger; a second one on them holds nothing.
    if (round) {
      for (const auto& [id, other] : fingers_) {
        if (id != finger && other.control == look.control) f.control = Control::None;
      }
    }
    f.lastAngle = std::atan2(y - centreY(look.rect), x - centreX(look.rect));
    fingers_[finger] = f;
    return true;
  }
  return false;
}

bool TouchControls::fingerMove(long long finger, float x, float y) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return false;
  Finger& f = it->second;
  f.x = x;
  f.y = y;
  if (f.control == Control::Wheel) {
    if (const ControlLook* look = lookOf(Control::Wheel)) {
      const float dx = x - centreX(look->rect), dy = y - centreY(look->rect);
      // Too near the hub the angle jumps about with every pixel.
      if (std::hypot(dx, dy) >= radiusOf(look->rect) * 0.15f) {
        const float angle = std::atan2(dy, dx);
        float delta = angle - f.lastAngle;
        constexpr float pi = std::numbers::pi_v<float>;
        while (delta > pi) delta -= 2 * pi;
        while (delta < -pi) delta += 2 * pi;
        f.lastAngle = angle;
        wheelTurn_ =
            std::clamp(wheelTurn_ + delta * 180.0f / pi, -layout_.wheelMaxTurn, layout_.wheelMaxTurn);
      }
    }
  }
  return true;
}

bool TouchControls::fingerUp(long long finger, float x, float y) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return false;
  it->second.x = x;
  it->second.y = y;
  // The wheel springs back to the middle when let go.
  if (it->second.control == Control::Wheel) wheelTurn_ = 0;
  fingers_.erase(it);
  return true;
}

void TouchControls::releaseAll() {
  fingers_.clear();
  wheelTurn_ = 0;
}

void TouchControls::write(engine::Input& input) const {
  engine::DrivingControls d;
  engine::Joystick j;
  for (const auto& [id, f] : fingers_) {
    switch (f.control) {
      case Control::Gas:
        d.gas = d.gas || over(f);
        break;
      case Control::Brake:
        d.brake = d.brake || over(f);
        break;
      case Control::Left:
        d.left = d.left || over(f);
        break;
      case Control::Right:
        d.right = d.right || over(f);
        break;
      case Control::Joystick:
        if (const ControlLook* look = lookOf(Control::Joystick)) {
          j = stick(f.x - centreX(look->rect), f.y - centreY(look->rect), radiusOf(look->rect) * 0.55f,
                    layout_.deadZone);
        }
        break;
      case Control::Wheel:
      case Control::None:
        break;
    }
  }
  if (mode_ == ControlsMode::Wheel && layout_.wheelMaxTurn > 0) d.wheel = wheelTurn_ / layout_.wheelMaxTurn;
  input.driving() = d;
  input.joystick() = j;
}

}  // namespace window
