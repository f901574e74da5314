/*
 * Builds a ControlsLayout by starting from the defaults and overwriting only what the JSON names.
 * fromJson refuses unknown root keys, then reads section by section; the helpers above it check
 * shape and range, and throw at the first fault with the JSON pointer of the place. A caller
 * therefore gets a complete layout or an exception, never a half-read one. load reads the file for
 * it and falls back to the plain defaults when there is none.
 */
#include "window/input/ControlsLayout.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>

#include "base/BoundedJson.h"
#include "engine/JsonFile.h"
#include "engine/SceneDataError.h"

namespace window {

namespace {

using nlohmann::json;

// `where` is the JSON pointer of `object`, empty for the root. The readers look keys up by name,
// so without this check a misspelt key would silently leave its default standing.
void refuseUnknown(const json& object, const std::string& name, const std::string& where,
                   std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      std::string list;
      for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
      throw engine::SceneDataError(name, engine::memberPointer(where, key),
                                   "unknown key; expected one of " + list);
    }
  }
}

// The key must be present, since at() otherwise throws the JSON library's own exception; callers
// test for it first. The result refers into `parent` and lives no longer than it.
const json& objectAt(const json& parent, std::string_view key, const std::string& name,
                     const std::string& where) {
  const json& value = parent.at(std::string(key));
  if (!value.is_object()) {
    throw engine::SceneDataError(name, engine::memberPointer(where, key),
                                 "expected an object, found " + base::excerptOf(value));
  }
  return value;
}

// Stream formatting keeps error texts short: 20 prints as 20, where std::to_string would give
// 20.000000.
std::string shortNumber(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

float number(const json& value, const std::string& name, const std::string& where, float low, float high) {
  // The type is tested first because get<double>() throws on a non-number, and finiteness
  // separately because NaN would slip through both range comparisons.
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < low ||
      value.get<double>() > high) {
    throw engine::SceneDataError(name, where,
                                 "expected a number from " + shortNumber(low) + " to " + shortNumber(high) +
                                     ", found " + base::excerptOf(value));
  }
  return value.get<float>();
}

// A list of buttons by name, as Escape's and the controller's.
std::vector<std::string> names(const json& list, const std::string& name, const std::string& where) {
  // An empty list is accepted and replaces the defaults with nothing. Order and duplicates are
  // kept.
  if (!list.is_array() || list.size() > 64) {
    throw engine::SceneDataError(
        name, where, "expected a list of at most 64 button names, found " + base::excerptOf(list));
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& n = list[i];
    if (!n.is_string() || n.get<std::string>().empty()) {
      throw engine::SceneDataError(name, where + "/" + std::to_string(i),
                                   "expected a button's name, found " + base::excerptOf(n));
    }
    out.push_back(n.get<std::string>());
  }
  return out;
}

// `place` arrives holding the control's default and comes back with only the given parts replaced,
// so a rect alone keeps the default anchor. Keys in `extra` are merely allowed here; the caller
// reads them.
ControlPlace readPlace(const json& parent, std::string_view key, const std::string& name, ControlPlace place,
                       std::initializer_list<std::string_view> extra = {}) {
  if (!parent.contains(std::string(key))) return place;
  const std::string where = engine::memberPointer("", key);
  const json& data = objectAt(parent, key, name, "");
  std::vector<std::string_view> known = {"rect", "anchor"};
  known.insert(known.end(), extra.begin(), extra.end());
  for (const auto& [k, v] : data.items()) {
    // The message can name one extra key, known[2], which is enough while callers pass at most
    // one.
    if (std::find(known.begin(), known.end(), k) == known.end()) {
      throw engine::SceneDataError(
          name, engine::memberPointer(where, k),
          "unknown key; expected " +
              std::string(known.size() > 2 ? "rect, anchor or " + std::string(known[2]) : "rect or anchor"));
    }
  }
  if (auto rect = data.find("rect"); rect != data.end()) {
    const std::string at = where + "/rect";
    if (!rect->is_array() || rect->size() != 4) {
      throw engine::SceneDataError(name, at,
                                   "expected [x, y, width, height], found " + base::excerptOf(*rect));
    }
    // x and y may be negative, as the default gas's x of -50 is. Width and height start at 1,
    // which keeps the radius TouchControls takes from them above 0.
    const float x = number((*rect)[0], name, at + "/0", -1920, 1920);
    const float y = number((*rect)[1], name, at + "/1", -1080, 1080);
    const float w = number((*rect)[2], name, at + "/2", 1, 1920);
    const float h = number((*rect)[3], name, at + "/3", 1, 1080);
    place.rect = {x, y, w, h};
  }
  if (auto anchor = data.find("anchor"); anchor != data.end()) {
    // A non-string becomes an empty optional, so it ends in the same error as an unknown name.
    const auto parsed = anchor->is_string() ? engine::kAnchorNames.parse(anchor->get<std::string>())
                                            : std::optional<engine::Anchor>{};
    // A control fills no parent: it has a size of its own.
    if (!parsed || *parsed == engine::Anchor::Stretch) {
      throw engine::SceneDataError(name, where + "/anchor",
                                   "expected a corner, an edge or center, found " + base::excerptOf(*anchor));
    }
    place.anchor = *parsed;
  }
  return place;
}

}  // namespace

ControlsLayout ControlsLayout::fromJson(const json& data, const std::string& name) {
  if (!data.is_object())
    throw engine::SceneDataError(name, "", "expected an object, found " + base::excerptOf(data));
  refuseUnknown(
      data, name, "",
      {"hud", "escape", "focusSkips", "gas", "brake", "left", "right", "wheel", "joystick", "pad", "tilt"});
  ControlsLayout out;
  if (auto hud = data.find("hud"); hud != data.end()) {
    if (!hud->is_string() || hud->get<std::string>().empty()) {
      throw engine::SceneDataError(name, "/hud", "expected the HUD's path, found " + base::excerptOf(*hud));
    }
    out.hud = hud->get<std::string>();
  }
  if (auto escape = data.find("escape"); escape != data.end()) out.escape = names(*escape, name, "/escape");
  if (auto skips = data.find("focusSkips"); skips != data.end())
    out.focusSkips = names(*skips, name, "/focusSkips");
  if (auto pad = data.find("pad"); pad != data.end()) {
    // The iterator only shows that the key is there; objectAt also checks that it holds an object.
    const json& p = objectAt(data, "pad", name, "");
    refuseUnknown(p, name, "/pad", {"deadZone", "a", "x", "y"});
    // operator[] on a const json needs an existing key, hence contains() before each lookup.
    if (p.contains("deadZone")) out.padDeadZone = number(p["deadZone"], name, "/pad/deadZone", 0, 0.9f);
    if (p.contains("a")) out.padA = names(p["a"], name, "/pad/a");
    if (p.contains("x")) out.padX = names(p["x"], name, "/pad/x");
    if (p.contains("y")) out.padY = names(p["y"], name, "/pad/y");
  }
  if (auto tilt = data.find("tilt"); tilt != data.end()) {
    const json& t = objectAt(data, "tilt", name, "");
    refuseUnknown(t, name, "/tilt", {"deadZone", "fullLock"});
    if (t.contains("deadZone")) out.tiltDeadZone = number(t["deadZone"], name, "/tilt/deadZone", 0, 20);
    if (t.contains("fullLock")) out.tiltFullLock = number(t["fullLock"], name, "/tilt/fullLock", 5, 90);
    // Compared after both reads, so a default stands in for a missing value: a dead zone of 20
    // alone passes against the default lock of 30, while 5 and 5 throw.
    if (out.tiltFullLock <= out.tiltDeadZone) {
      throw engine::SceneDataError(name, "/tilt/fullLock",
                                   "expected more than the dead zone (" + shortNumber(out.tiltDeadZone) +
                                       "), found " + shortNumber(out.tiltFullLock));
    }
  }
  out.gas = readPlace(data, "gas", name, out.gas);
  out.brake = readPlace(data, "brake", name, out.brake);
  out.left = readPlace(data, "left", name, out.left);
  out.right = readPlace(data, "right", name, out.right);
  out.wheel = readPlace(data, "wheel", name, out.wheel, {"maxTurn"});
  // readPlace allowed maxTurn without reading it, and has thrown by now if wheel is not an object.
  // The minimum of 10 keeps the divisor in TouchControls::write above 0.
  if (data.contains("wheel") && data["wheel"].contains("maxTurn")) {
    out.wheelMaxTurn = number(data["wheel"]["maxTurn"], name, "/wheel/maxTurn", 10, 1080);
  }
  out.joystick = readPlace(data, "joystick", name, out.joystick, {"deadZone"});
  if (data.contains("joystick") && data["joystick"].contains("deadZone")) {
    // The limit stays under 1 because stick() in TouchControls divides by 1 - deadZone.
    out.deadZone = number(data["joystick"]["deadZone"], name, "/joystick/deadZone", 0, 0.9f);
  }
  return out;
}

ControlsLayout ControlsLayout::load(const std::filesystem::path& assets) {
  const auto data = engine::JsonFile::readIfPresent(assets / kFile, kFile, engine::JsonFile::Shape::Object);
  return data ? fromJson(*data, kFile) : ControlsLayout{};
}

}  // namespace window
