#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/UiElement.h"
#include "window/ui/UiLayout.h"

namespace window {

// The UI elements an overlay (an ad, the consent form) makes up afresh each frame, placed where it puts
// them, for the UI renderer to draw as it draws a scene's.
class OverlayElements {
 public:
  void clear();
  // The element added, for a look of its own (selected).
  engine::UiElement& add(const ScreenRect& rect, engine::UiKind kind, const engine::Color& color,
                         std::string text = {}, int fontSize = 24);
  const std::vector<PlacedUi>& placed() const { return placed_; }

 private:
  // Stable places for the elements the placed list points at.
  std::deque<engine::UiElement> elements_;
  std::vector<PlacedUi> placed_;
};

}  // namespace window
