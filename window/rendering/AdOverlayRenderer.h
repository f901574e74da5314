#pragma once

#include <vector>

#include "engine/ScreenOverlay.h"
#include "engine/UiElement.h"
#include "window/rendering/OverlayElements.h"
#include "window/ui/UiLayout.h"

namespace window {

class UiRenderer;

// The ads SDK's layer over the game: the banners at their places and sizes on the UI's reference
// canvas (scaled as the UI is), a full-screen ad over everything with its close control, each marked
// as a test ad. Drawn after the UI pass with the UI's own renderer; reads only the engine's ad
// overlay data.
class AdOverlayRenderer {
 public:
  // Where a surface lies on the screen of `layout`.
  static ScreenRect place(const engine::OverlaySurface& surface, const UiLayout& layout);
  // A full-screen ad's close control: the top-right corner, a finger's width from the edges.
  static ScreenRect closeControl(const UiLayout& layout);
  // A finger goes down at (x, y): true when an ad takes it. A full-screen ad takes every finger (the
  // game under it hears none) and marks a tap on its close control, or on itself, for the ad network.
  // Banners take none: the simulated network's banners do nothing when tapped, so the game's own
  // buttons under them stay within reach.
  static bool tap(engine::ScreenOverlay& overlay, const UiLayout& layout, float x, float y);

  void draw(const engine::ScreenOverlay& overlay, const UiLayout& layout, UiRenderer& ui, int width,
            int height);

 private:
  void banner(const engine::OverlaySurface& surface, const ScreenRect& rect, float scale);
  void fullScreen(const engine::OverlaySurface& surface, const UiLayout& layout);

  OverlayElements drawn_;
};

}  // namespace window
