/*
 * Judges a filled-in report of one frame's screen and writes it out, either as sentences naming
 * the rules it breaks or as JSON. problems() walks the elements by index and holds each against
 * the earlier ones, the screen's edges and the ads, using the small rectangle helpers at the top.
 * The order of the elements carries meaning: a higher index counts as drawn later, so on top.
 * Neither method changes the report.
 */
#include "window/ui/LayoutReport.h"

#include <fmt/format.h>

#include <algorithm>

namespace window {

namespace {

// Sizes are compared to a hundredth of a CSS pixel: a floor met in float arithmetic is met.
constexpr float kSlack = 0.01f;
// Text extents and rectangles are rounded to the pixel when drawn.
constexpr float kEdgeSlack = 0.5f;

// Both axes must share more than half a pixel, so neighbours that merely touch do not count. With
// one ending at x = 100, another starting at 99.6 is clear of it (100.1 is not below 100), and one
// starting at 99 overlaps.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
  return a.x + kEdgeSlack < b.x + b.width && b.x + kEdgeSlack < a.x + a.width &&
         a.y + kEdgeSlack < b.y + b.height && b.y + kEdgeSlack < a.y + a.height;
}

bool onScreen(const ScreenRect& r, float width, float height) {
  return r.x >= -kEdgeSlack && r.y >= -kEdgeSlack && r.x + r.width <= width + kEdgeSlack &&
         r.y + r.height <= height + kEdgeSlack;
}

std::string rectText(const ScreenRect& r) {
  return fmt::format("{:.1f}x{:.1f} at ({:.1f}, {:.1f})", r.width, r.height, r.x, r.y);
}

// A braced list of plain numbers becomes a JSON array, so readers rely on the order x, y, width,
// height.
nlohmann::json rectJson(const ScreenRect& r) {
  return {r.x, r.y, r.width, r.height};
}

ScreenRect intersection(const ScreenRect& a, const ScreenRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// There is no slack here: a panel that falls short of the area by any fraction does not cover it.
bool covers(const ScreenRect& outer, const ScreenRect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
         outer.y + outer.height >= inner.y + inner.height;
}

}  // namespace

std::vector<std::string> LayoutReport::problems() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Element& e = elements[i];
    // A target over an earlier one takes the finger from it, unless an opaque panel between them
    // already does (a card over the screen it stands on).
    if (e.interactable) {
      // Looking only at earlier elements reports each pair once, with the upper one named first.
      for (std::size_t j = 0; j < i; ++j) {
        const Element& under = elements[j];
        if (!under.interactable || !overlaps(e.rect, under.rect)) continue;
        const ScreenRect both = intersection(e.rect, under.rect);
        bool apart = false;
        // Only panels drawn between the two count, and a single one must cover the whole shared
        // area; two panels covering half each do not separate them.
        for (std::size_t k = j + 1; k < i && !apart; ++k)
          apart = elements[k].opaque && covers(elements[k].rect, both);
        if (!apart) out.push_back(fmt::format("{} and {} lie on top of each other", e.name, under.name));
      }
    }
    if (e.interactable) {
      if (e.rect.width < UiLayout::kMinTarget - kSlack || e.rect.height < UiLayout::kMinTarget - kSlack) {
        out.push_back(fmt::format("{} is {:.1f}x{:.1f} CSS px, under {}x{}", e.name, e.rect.width,
                                  e.rect.height, UiLayout::kMinTarget, UiLayout::kMinTarget));
      }
      if (!onScreen(e.rect, width, height))
        out.push_back(fmt::format("{} lies off the screen: {}", e.name, rectText(e.rect)));
    }
    // An element without text is skipped, as its textPx of 0 would otherwise fail the size rule.
    if (!e.text.empty()) {
      if (e.textPx < UiLayout::kMinText - kSlack) {
        out.push_back(fmt::format("{}'s text \"{}\" is {:.1f} CSS px, under {}", e.name, e.text, e.textPx,
                                  UiLayout::kMinText));
      }
      if (!e.textFits) {
        out.push_back(fmt::format("{}'s text \"{}\" does not fit its box at {:.1f} CSS px: {} in {}", e.name,
                                  e.text, e.textPx, rectText(e.textExtent), rectText(e.rect)));
      }
      if (!onScreen(e.textExtent, width, height)) {
        out.push_back(
            fmt::format("{}'s text \"{}\" lies off the screen: {}", e.name, e.text, rectText(e.textExtent)));
      }
    }
    // A map is looked at, not touched: it keeps off what a finger or an eye needs, and off the ads.
    if (e.kind == kMinimap) {
      // The whole list is searched, not just the earlier part, because a map may not share space
      // with these elements whichever is drawn first. A button with a label gives one line, for
      // the button, if their rectangles overlap.
      for (std::size_t j = 0; j < elements.size(); ++j) {
        const Element& other = elements[j];
        if (j == i) continue;
        if (other.interactable && overlaps(e.rect, other.rect)) {
          out.push_back(fmt::format("{} lies over {}: {} and {}", e.name, other.name, rectText(e.rect),
                                    rectText(other.rect)));
        } else if (!other.text.empty() && overlaps(e.rect, other.textExtent)) {
          out.push_back(fmt::format("{} lies over {}'s text \"{}\"", e.name, other.name, other.text));
        }
      }
      // An ad of any size counts against a map, while the check below looks at the medium
      // rectangle alone.
      for (const Ad& ad : ads) {
        if (overlaps(e.rect, ad.rect)) out.push_back(fmt::format("{} lies under the {} ad", e.name, ad.size));
      }
    }
    for (const Ad& ad : ads) {
      if (ad.size != kRectangleAd) continue;
      if (e.interactable && overlaps(e.rect, ad.rect)) {
        out.push_back(fmt::format("{} lies under the {} ad: {}", e.name, ad.size, rectText(e.rect)));
      } else if (!e.text.empty() && overlaps(e.textExtent, ad.rect)) {
        out.push_back(fmt::format("{}'s text \"{}\" lies under the {} ad", e.name, e.text, ad.size));
      }
    }
  }
  return out;
}

nlohmann::json LayoutReport::toJson() const {
  // Made an array explicitly, so a report without elements writes [] rather than null.
  nlohmann::json list = nlohmann::json::array();
  for (const Element& e : elements) {
    nlohmann::json item = {
        {"name", e.name}, {"kind", e.kind}, {"rect", rectJson(e.rect)}, {"interactable", e.interactable}};
    // Written only when true, as the text fields are only when there is text; a reader must take a
    // missing key as false or empty.
    if (e.opaque) item["opaque"] = true;
    if (!e.text.empty()) {
      item["text"] = e.text;
      item["textPx"] = e.textPx;
      item["textRect"] = rectJson(e.textExtent);
      item["textFits"] = e.textFits;
    }
    list.push_back(std::move(item));
  }
  nlohmann::json adList = nlohmann::json::array();
  for (const Ad& ad : ads) adList.push_back({{"size", ad.size}, {"rect", rectJson(ad.rect)}});
  return {{"width", width},
          {"height", height},
          {"pixelsPerCss", pixelsPerCss},
          {"minTarget", UiLayout::kMinTarget},
          {"minText", UiLayout::kMinText},
          {"rectangleAd", kRectangleAd},
          {"elements", std::move(list)},
          {"ads", std::move(adList)}};
}

}  // namespace window
