#pragma once

#include <algorithm>
#include <vector>

#include "engine/UiElement.h"

namespace engine {
class SceneManager;
class SceneObject;
}  // namespace engine

namespace window {

// A rectangle on the screen in pixels, from the top-left corner, y down.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// One UI element where it is drawn this frame.
struct PlacedUi {
  engine::SceneObject* object = nullptr;
  const engine::UiElement* ui = nullptr;
  ScreenRect rect;
};

// Where the scene's UI rectangles go on a screen of any size. Scene data is written for a 1920 x 1080
// canvas: a rect is [x, y, width, height] with x, y the offset (y up) of the element's anchor point
// from the same point of its parent (the nearest object above it with a UI element, else the screen),
// so a top-left element's top-left corner sits x right of and y above the parent's top-left corner; a
// stretched element fills its parent. The canvas is scaled by the smaller of the two screen ratios, so
// every element stays on screen whatever the aspect, while anchors follow the real edges.
//
// On a small screen that scale alone would leave buttons too small for a thumb and texts too small to
// read, so it has a floor in the screen's physical size, counted in CSS pixels (a 96th of an inch, as
// a phone's browser counts them; `pixelsPerCss` is how many window pixels make one, 1 where the
// platform tells nothing): a touch target is never smaller than kMinTarget each way (grown about its
// anchor point, so an edge-anchored button keeps its edge), a text never smaller than kMinText.
class UiLayout {
 public:
  static constexpr float kCanvasWidth = 1920.0f;
  static constexpr float kCanvasHeight = 1080.0f;
  // CSS pixels.
  static constexpr float kMinTarget = 44.0f;
  static constexpr float kMinText = 12.0f;

  UiLayout(int width, int height, float pixelsPerCss = 1.0f);
  float scale() const { return scale_; }
  float pixelsPerCss() const { return pixelsPerCss_; }
  ScreenRect screen() const { return screen_; }
  // The smallest touch target and text, in window pixels.
  float minTarget() const { return kMinTarget * pixelsPerCss_; }
  float minText() const { return kMinText * pixelsPerCss_; }
  // A font size of the canvas on this screen, in window pixels.
  float textPixels(float canvasSize) const { return std::max(canvasSize * scale_, minText()); }
  // A button is a touch target; other elements take their canvas size.
  ScreenRect place(const engine::UiElement& ui, const ScreenRect& parent) const;
  // A canvas rectangle at an anchor of `parent` (Stretch fills it).
  ScreenRect place(const engine::Rect& rect, engine::Anchor anchor, const ScreenRect& parent) const;
  // The same, at least minTarget() each way.
  ScreenRect placeTarget(const engine::Rect& rect, engine::Anchor anchor, const ScreenRect& parent) const;

  // Every active UI element of the loaded scene, then of the objects kept across scenes (the ad
  // managers' panels, above every scene), in drawing order: a parent before its children.
  std::vector<PlacedUi> layout(engine::SceneManager& scenes) const;

  // The button a finger at (x, y) lands on: the topmost element under it decides; an opaque panel
  // above the buttons keeps them from the finger, texts and images let it through. Null for none.
  static engine::SceneObject* buttonAt(const std::vector<PlacedUi>& placed, float x, float y);

 private:
  void collect(engine::SceneObject& object, const ScreenRect& parent, std::vector<PlacedUi>& out) const;

  ScreenRect screen_;
  float pixelsPerCss_ = 1.0f;
  float scale_ = 1.0f;
};

}  // namespace window
