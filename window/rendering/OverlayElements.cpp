/*
 * Stores the elements added since the last clear, beside a list pairing each one's address with
 * its rectangle.
 */
#include "window/rendering/OverlayElements.h"

#include <utility>

namespace window {

void OverlayElements::clear() {
  // Emptied together, as placed_ points into elements_.
  elements_.clear();
  placed_.clear();
}

engine::UiElement& OverlayElements::add(const ScreenRect& rect, engine::UiKind kind,
                                        const engine::Color& color, std::string text, int fontSize) {
  engine::UiElement& e = elements_.emplace_back();
  e.kind = kind;
  e.color = color;
  e.text = std::move(text);
  e.fontSize = fontSize;
  placed_.push_back({nullptr, &e, rect});
  return e;
}

}  // namespace window
