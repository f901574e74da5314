#pragma once

#include <string>
#include <vector>

#include "engine/ScreenOverlay.h"
#include "engine/UiElement.h"
#include "window/rendering/OverlayElements.h"
#include "window/ui/UiLayout.h"

namespace window {

class UiRenderer;

// An SDK's form over the game (the consent form): a card in the middle of the dimmed screen with its
// title, its text, a row for each switch and its buttons side by side at the bottom. Laid out on the
// UI's reference canvas and scaled as the UI is, its sizes chosen for a thumb on the smallest phone
// the game is laid out for (844 x 390 CSS pixels, where the canvas's 1080 units are 390 CSS pixels):
// every control at least 50 CSS pixels tall, every text at least 12. Drawn after the ads with the UI's
// own renderer; reads only the engine's overlay data.
class FormOverlayRenderer {
 public:
  // Where each part of a form lies on the screen, and the font sizes (pixels) of its texts.
  struct Placed {
    ScreenRect card, title, text;
    std::vector<ScreenRect> controls;  // in the order of the form's controls
    float scale = 1;                   // screen pixels per canvas unit
    // A switch's label is of the text's size, a button's of the control's; a switch's state word ("On",
    // "Off") is the smallest text of all.
    float titlePx = 0, textPx = 0, controlPx = 0, statePx = 0;
  };

  static Placed place(const engine::OverlayForm& form, const UiLayout& layout);
  // A finger goes down at (x, y): true when a form is up. It takes every finger (nothing under it
  // hears one) and marks a tap on one of its controls for the SDK that shows it.
  static bool tap(engine::ScreenOverlay& overlay, const UiLayout& layout, float x, float y);

  // `focused`: the control with the key or controller focus, drawn selected (-1 for none).
  void draw(const engine::OverlayForm& form, const UiLayout& layout, UiRenderer& ui, int width, int height,
            int focused = -1);

 private:
  void toggle(const engine::OverlayForm::Control& control, const ScreenRect& row, float scale, bool focused);

  OverlayElements drawn_;
};

}  // namespace window
