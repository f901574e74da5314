#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "window/ui/UiLayout.h"

namespace window {

// What a player meets on the screen this frame, in CSS pixels (see UiLayout): every UI element that
// shows (not wholly under an opaque panel drawn after it), the driving controls, the ads. Tests read
// it to hold the screens to a thumb's and an eye's size, on the desktop and in the browser alike.
struct LayoutReport {
  struct Element {
    std::string name;  // the object's path, a driving control's name ("gas", ...), "ad-close"
    std::string kind;  // "panel", "text", "image", "button", "minimap", "control"
    ScreenRect rect;
    // A finger can use it: an interactable button, a driving control, an ad's close control.
    bool interactable = false;
    std::string text;  // what it reads, as drawn; empty for none
    float textPx = 0;  // the size it is drawn at, after fitting
    ScreenRect textExtent;
    bool textFits = true;  // its lines lie within the element's text box
    // A panel a finger does not go through (UiLayout::buttonAt): what it lies over is out of reach there.
    bool opaque = false;
  };
  struct Ad {
    std::string size;  // the ad network's size, "300 x 250"; "full-screen" for a full-screen ad
    ScreenRect rect;
  };

  float width = 0, height = 0;
  float pixelsPerCss = 1;
  std::vector<Element> elements;
  std::vector<Ad> ads;

  // What breaks the screen's rules, one line each: an interactable under kMinTarget either way, a text
  // under kMinText or spilling out of its box, an interactable or a text off the screen or under the
  // medium rectangle ad (kRectangleAd) while it shows, two interactables over each other with no opaque
  // panel between them, a minimap over an interactable, a text or an ad. Empty when the screen is fit for a
  // phone.
  std::vector<std::string> problems() const;
  nlohmann::json toJson() const;

  static constexpr const char* kRectangleAd = "300 x 250";
  static constexpr const char* kMinimap = "minimap";
};

}  // namespace window
