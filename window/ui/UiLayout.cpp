/*
 * Turns the scene's UI elements into rectangles on the screen and finds the button under a point.
 * layout() walks the object trees with collect(), placing each element within its nearest ancestor
 * that has UI, or the screen. The list comes out parents first, and buttonAt() depends on that
 * order, reading it backwards to meet the topmost element first.
 */
#include "window/ui/UiLayout.h"

#include <algorithm>

#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace window {

namespace {

using engine::Anchor;

// The anchor's point as fractions of a rectangle, from its left and from its top.
void anchorPoint(Anchor anchor, float& fx, float& fy) {
  switch (anchor) {
    case Anchor::TopLeft:
      fx = 0.0f, fy = 0.0f;
      return;
    case Anchor::Top:
      fx = 0.5f, fy = 0.0f;
      return;
    case Anchor::TopRight:
      fx = 1.0f, fy = 0.0f;
      return;
    case Anchor::Left:
      fx = 0.0f, fy = 0.5f;
      return;
    case Anchor::Right:
      fx = 1.0f, fy = 0.5f;
      return;
    case Anchor::BottomLeft:
      fx = 0.0f, fy = 1.0f;
      return;
    case Anchor::Bottom:
      fx = 0.5f, fy = 1.0f;
      return;
    case Anchor::BottomRight:
      fx = 1.0f, fy = 1.0f;
      return;
    case Anchor::Center:
    case Anchor::Stretch:
      fx = 0.5f, fy = 0.5f;
      return;
  }
  fx = 0.5f, fy = 0.5f;
}

}  // namespace

// A size below 1 counts as 1. The smaller ratio is used for both axes, so the whole canvas fits
// without distortion; scale_ reads screen_, which must be initialised before it.
UiLayout::UiLayout(int width, int height, float pixelsPerCss)
    : screen_{0, 0, static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))},
      pixelsPerCss_(pixelsPerCss > 0.0f ? pixelsPerCss : 1.0f),
      scale_(std::min(screen_.width / kCanvasWidth, screen_.height / kCanvasHeight)) {}

ScreenRect UiLayout::place(const engine::UiElement& ui, const ScreenRect& parent) const {
  if (ui.kind == engine::UiKind::Button) return placeTarget(ui.rect, ui.anchor, parent);
  return place(ui.rect, ui.anchor, parent);
}

ScreenRect UiLayout::placeTarget(const engine::Rect& rect, engine::Anchor anchor,
                                 const ScreenRect& parent) const {
  ScreenRect r = place(rect, anchor, parent);
  if (anchor == Anchor::Stretch) return r;
  float fx = 0.5f, fy = 0.5f;
  anchorPoint(anchor, fx, fy);
  const float min = minTarget();
  // Grows away from the anchor: with a minimum of 44, a target 30 wide moves left by 14 if
  // anchored right, keeping its right edge, and by 7 if centred.
  if (r.width < min) {
    r.x -= fx * (min - r.width);
    r.width = min;
  }
  if (r.height < min) {
    r.y -= fy * (min - r.height);
    r.height = min;
  }
  return r;
}

ScreenRect UiLayout::place(const engine::Rect& rect, engine::Anchor anchor, const ScreenRect& parent) const {
  if (anchor == Anchor::Stretch) return parent;
  float fx = 0.5f, fy = 0.5f;
  anchorPoint(anchor, fx, fy);
  const float w = rect.width * scale_, h = rect.height * scale_;
  // The same fractions pick a point in the parent and in the element, and rect.x and rect.y are
  // the offset between the two. The y offset is subtracted because it counts upwards.
  const float ax = parent.x + fx * parent.width + rect.x * scale_;
  const float ay = parent.y + fy * parent.height - rect.y * scale_;
  return {ax - fx * w, ay - fy * h, w, h};
}

void UiLayout::collect(engine::SceneObject& object, const ScreenRect& parent,
                       std::vector<PlacedUi>& out) const {
  // An inactive object drops its whole subtree.
  if (!object.activeInHierarchy()) return;
  ScreenRect here = parent;
  if (object.ui) {
    here = place(*object.ui, parent);
    // The entry points into the scene, so the list must not outlive its objects.
    out.push_back({&object, &*object.ui, here});
  }
  for (const auto& child : object.children()) collect(*child, here, out);
}

std::vector<PlacedUi> UiLayout::layout(engine::SceneManager& scenes) const {
  std::vector<PlacedUi> out;
  // The kept objects come second, so buttonAt() meets them before the scene's own.
  for (engine::SceneObject* root : {&scenes.sceneRoot(), &scenes.keptRoot()}) {
    // The roots are the engine's own and never carry UI; their children are the scene's objects.
    for (const auto& child : root->children()) collect(*child, screen_, out);
  }
  return out;
}

engine::SceneObject* UiLayout::buttonAt(const std::vector<PlacedUi>& placed, float x, float y) {
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    if (!it->rect.contains(x, y)) continue;
    switch (it->ui->kind) {
      case engine::UiKind::Button:
        return it->object;
      case engine::UiKind::Panel:
        // A panel at least half opaque stops the search; a fainter one lets the touch through.
        if (it->ui->color.a >= 0.5f) return nullptr;
        break;
      case engine::UiKind::Text:
      case engine::UiKind::Image:
      case engine::UiKind::Minimap:
        break;
    }
  }
  return nullptr;
}

}  // namespace window
