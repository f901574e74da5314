/*
 * Turns the overlay's surfaces into panels and text for the UI renderer, and decides what a finger
 * on them means. Drawing gathers the elements of all surfaces in one list, rebuilt at each draw,
 * and hands it over in a single call. It only reads the overlay, while a tap writes its result
 * there as flags. Both sides take the close control's rectangle from the same function, so what is
 * touched matches what is drawn.
 */
#include "window/rendering/AdOverlayRenderer.h"

#include <algorithm>
#include <utility>

#include "window/rendering/UiRenderer.h"

namespace window {

namespace {

// Canvas units.
constexpr float kCloseSize = 110.0f;
// Also the inset of the full-screen ad's mark, so both top corners keep the same distance from the
// edges.
constexpr float kCloseMargin = 30.0f;

const engine::Color kMarkColour{1.0f, 0.78f, 0.1f, 1.0f};
const engine::Color kInk{0.1f, 0.1f, 0.12f, 1.0f};

}  // namespace

// The anchor is a share of the space left over, not a position: 0 is left or top, 1 right or
// bottom. A surface 640 wide at scale 1.5 on a 1920 pixel screen is 960 wide, and anchorX 0.5 puts
// it at x = 480. Capping the size at the screen's keeps that space from going negative.
ScreenRect AdOverlayRenderer::place(const engine::OverlaySurface& surface, const UiLayout& layout) {
  const ScreenRect screen = layout.screen();
  if (surface.kind == engine::OverlaySurface::Kind::FullScreen) return screen;
  const float w = std::min(surface.width * layout.scale(), screen.width);
  const float h = std::min(surface.height * layout.scale(), screen.height);
  return {screen.x + surface.anchorX * (screen.width - w), screen.y + surface.anchorY * (screen.height - h),
          w, h};
}

ScreenRect AdOverlayRenderer::closeControl(const UiLayout& layout) {
  const ScreenRect screen = layout.screen();
  // On a small screen the touch minimum wins: at scale 0.5 the 110 units are 55 pixels, so a
  // minimum of 70 gives 70. The control then grows left and down, its top-right corner staying
  // put.
  const float size = std::max(kCloseSize * layout.scale(), layout.minTarget());
  const float margin = kCloseMargin * layout.scale();
  return {screen.x + screen.width - margin - size, screen.y + margin, size, size};
}

bool AdOverlayRenderer::tap(engine::ScreenOverlay& overlay, const UiLayout& layout, float x, float y) {
  const engine::OverlaySurface* ad = overlay.fullScreen();
  if (!ad) return false;
  // Without `closable` no control is drawn, so a tap in that corner counts as one on the ad.
  if (ad->closable && closeControl(layout).contains(x, y)) {
    overlay.closeTapped = true;
  } else {
    overlay.adTapped = true;
  }
  return true;
}

void AdOverlayRenderer::banner(const engine::OverlaySurface& surface, const ScreenRect& r, float scale) {
  // The border is the outer panel showing round the inner one; at least a pixel, or it would thin
  // away at small scales.
  const float edge = std::max(1.0f, 3.0f * scale);
  drawn_.add(r, engine::UiKind::Panel, {0.35f, 0.38f, 0.42f, 1.0f});
  drawn_.add({r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge}, engine::UiKind::Panel,
             {0.95f, 0.96f, 0.97f, 1.0f});
  // The mark in the banner's top-left corner, then what it is beside it.
  const float markW = std::min(r.width * 0.3f, 170.0f * scale),
              markH = std::min(r.height * 0.45f, 44.0f * scale);
  drawn_.add({r.x + edge, r.y + edge, markW, markH}, engine::UiKind::Panel, kMarkColour);
  drawn_.add({r.x + edge, r.y + edge, markW, markH}, engine::UiKind::Text, kInk, surface.label, 30);
  // Title and size as two lines in the middle of the space beside the mark, however tall the banner.
  const ScreenRect text{r.x + markW + 2 * edge, r.y + edge, r.width - markW - 4 * edge, r.height - 2 * edge};
  // Title and caption take 1.8 lines together, so the 0.45 cap holds them to 81% of the height.
  // With 94 pixels at scale 1 the line is 42.3, the block about 76, and 9 stay free above and
  // below.
  const float line = std::min(text.height * 0.45f, 60.0f * scale);
  const float top = text.y + (text.height - 1.8f * line) / 2;
  drawn_.add({text.x, top, text.width, line}, engine::UiKind::Text, kInk, surface.title, 40);
  drawn_.add({text.x, top + line, text.width, line * 0.8f}, engine::UiKind::Text, {0.3f, 0.32f, 0.36f, 1.0f},
             surface.caption, 30);
}

void AdOverlayRenderer::fullScreen(const engine::OverlaySurface& surface, const UiLayout& layout) {
  const ScreenRect screen = layout.screen();
  const float s = layout.scale();
  drawn_.add(screen, engine::UiKind::Panel, {0.09f, 0.11f, 0.15f, 1.0f});
  // The ad's card in the middle of the screen, its title and line on it.
  const float cardW = std::min(1200.0f * s, screen.width * 0.8f),
              cardH = std::min(600.0f * s, screen.height * 0.7f);
  const ScreenRect card{screen.x + (screen.width - cardW) / 2, screen.y + (screen.height - cardH) / 2, cardW,
                        cardH};
  drawn_.add(card, engine::UiKind::Panel, {0.93f, 0.94f, 0.96f, 1.0f});
  drawn_.add({card.x, card.y + card.height * 0.18f, card.width, card.height * 0.35f}, engine::UiKind::Text,
             kInk, surface.title, 84);
  drawn_.add({card.x, card.y + card.height * 0.58f, card.width, card.height * 0.2f}, engine::UiKind::Text,
             {0.25f, 0.28f, 0.33f, 1.0f}, surface.caption, 40);
  // The test-ad mark in the screen's top-left corner, where the network's test units carry it.
  const ScreenRect mark{screen.x + kCloseMargin * s, screen.y + kCloseMargin * s, 260.0f * s, 80.0f * s};
  drawn_.add(mark, engine::UiKind::Panel, kMarkColour);
  drawn_.add(mark, engine::UiKind::Text, kInk, surface.label, 44);
  // The same condition as in tap(), so the cross shows exactly when it can be hit.
  if (surface.closable) {
    const ScreenRect close = closeControl(layout);
    // Light on the ad's dark ground, so the way out is the first thing a player finds.
    drawn_.add(close, engine::UiKind::Panel, {0.94f, 0.95f, 0.97f, 0.95f});
    drawn_.add(close, engine::UiKind::Text, {0.1f, 0.11f, 0.15f, 1}, "X", 64);
  }
}

void AdOverlayRenderer::draw(const engine::ScreenOverlay& overlay, const UiLayout& layout, UiRenderer& ui,
                             int width, int height) {
  if (overlay.surfaces.empty()) return;
  // The list is a member and outlives the frame; uncleared, earlier frames' elements would pile up
  // in it.
  drawn_.clear();
  for (const engine::OverlaySurface& surface : overlay.surfaces) {
    if (surface.kind == engine::OverlaySurface::Kind::FullScreen) {
      fullScreen(surface, layout);
    } else {
      banner(surface, place(surface, layout), layout.scale());
    }
  }
  ui.draw(drawn_.placed(), layout, width, height);
}

}  // namespace window
