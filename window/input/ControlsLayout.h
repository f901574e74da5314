#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/UiElement.h"

namespace window {

// Where a control sits: a rectangle on the 1920 x 1080 reference canvas, anchored to a corner or edge
// of the screen as the scene's UI is (see UiLayout).
struct ControlPlace {
  engine::Rect rect;
  engine::Anchor anchor = engine::Anchor::BottomLeft;
};

// config/controls.json: the on-screen driving controls and the driver's joystick, which the window
// draws over the HUD, and which buttons Escape taps. Absent, the defaults below stand (the shipped
// file says the same).
struct ControlsLayout {
  static constexpr const char* kFile = "config/controls.json";

  // The HUD the controls belong to, as a path from the scene root: they show only while it does.
  std::string hud = "Canvas/HUD";
  // Buttons Escape taps, by name: the first name with an active, interactable button wins. A notice's
  // OK comes first, since a notice lies over the screen whose way back is also there.
  std::vector<std::string> escape = {"CloseButton", "Close", "Pause", "Resume", "Back", "No"};

  ControlPlace gas{{-50, 40, 170, 250}, engine::Anchor::BottomRight};
  ControlPlace brake{{-250, 40, 170, 190}, engine::Anchor::BottomRight};
  // Mode 0: touch-screen buttons.
  ControlPlace left{{40, 40, 190, 190}, engine::Anchor::BottomLeft};
  ControlPlace right{{260, 40, 190, 190}, engine::Anchor::BottomLeft};
  // Mode 2: the steering wheel, and how far it turns each way (degrees) for a full lock.
  ControlPlace wheel{{40, 30, 380, 380}, engine::Anchor::BottomLeft};
  float wheelMaxTurn = 180.0f;
  // On foot: the joystick's base; the knob goes at most to its rim. Below `deadZone` (a share of the
  // radius) the stick reads 0, so a resting thumb does not creep.
  ControlPlace joystick{{60, 50, 340, 340}, engine::Anchor::BottomLeft};
  float deadZone = 0.15f;

  // Buttons a panel's first focus passes over while it has another (its ways back): the focus starts
  // at the panel's main action, the first other button in drawing order.
  std::vector<std::string> focusSkips = {"Back", "Pause", "No"};

  // A game controller: below `padDeadZone` (a share of a stick's throw) the sticks read 0. Where no
  // focus is drawn (a bus driven, the driver on foot), its A, X and Y tap the first active,
  // interactable button of their lists, by name, as Escape's list does (B takes that one).
  float padDeadZone = 0.2f;
  std::vector<std::string> padA = {"Door"};
  std::vector<std::string> padX = {"Horn"};
  std::vector<std::string> padY = {"Camera"};
  // Tilt steering: the phone's roll in degrees from how it was held as the level started, turning
  // nothing within `tiltDeadZone` and the wheel to full lock at `tiltFullLock`.
  float tiltDeadZone = 3.0f;
  float tiltFullLock = 30.0f;

  // Throws engine::SceneDataError naming `name`, the place and the reason.
  static ControlsLayout fromJson(const nlohmann::json& data, const std::string& name);
  // The file under `assets`; its absence gives the defaults.
  static ControlsLayout load(const std::filesystem::path& assets);
};

}  // namespace window
