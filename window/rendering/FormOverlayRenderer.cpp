/*
 * Lays an overlay form out as a centred card, draws it and finds the control a finger lands on.
 * Both tap() and draw() call place() afresh to turn the form and the layout into screen
 * rectangles, so no positions are stored and the two agree as long as they are given the same form
 * and layout. A control keeps one index throughout: the form's list, the placed rectangles, the
 * tapped index and the focused index all count alike.
 */
#include "window/rendering/FormOverlayRenderer.h"

#include <algorithm>
#include <utility>

#include "window/rendering/UiRenderer.h"

namespace window {

namespace {

using FormControl = engine::OverlayForm::Control;

// Canvas units. The card is as wide as a phone's screen lets it be read across; its height follows
// what it holds.
constexpr float kCardWidth = 1600.0f;
constexpr float kPad = 56.0f;
constexpr float kTitleHeight = 96.0f;
constexpr float kGap = 16.0f;
constexpr float kSpace = 24.0f;
// A page of switches carries a line or two above them; a page of buttons alone has room for a
// paragraph.
constexpr float kTextHeightWithSwitches = 100.0f;
constexpr float kTextHeight = 290.0f;
// At 390 CSS pixels to 1080 units a row's 140 units come to about 50.6 and a button's 150 to about
// 54; anything under 138.5 would fall below the 50 promised for a thumb.
constexpr float kRowHeight = 140.0f;
constexpr float kButtonHeight = 150.0f;
constexpr float kButtonWidth = 470.0f;
constexpr float kButtonGap = 36.0f;
constexpr float kTrackWidth = 180.0f, kTrackHeight = 80.0f, kKnob = 64.0f;

constexpr int kTitleFont = 60;
constexpr int kTextFont = 40;
constexpr int kControlFont = 42;
// 34 units are about 12.3 CSS pixels on the smallest phone, so there is hardly room to go lower.
constexpr int kStateFont = 34;

const engine::Color kShade{0.0f, 0.0f, 0.0f, 0.66f};
const engine::Color kCard{0.96f, 0.97f, 0.98f, 1.0f};
const engine::Color kInk{0.06f, 0.13f, 0.21f, 1.0f};
const engine::Color kSoftInk{0.17f, 0.2f, 0.25f, 1.0f};
const engine::Color kRow{0.88f, 0.91f, 0.94f, 1.0f};
const engine::Color kPrimary{0.15f, 0.39f, 0.79f, 1.0f};
const engine::Color kSecondary{0.82f, 0.86f, 0.9f, 1.0f};
const engine::Color kOn{0.2f, 0.66f, 0.33f, 1.0f};
const engine::Color kOff{0.55f, 0.59f, 0.64f, 1.0f};
const engine::Color kKnobFace{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// The card's height is summed in canvas units first, because the scale depends on it; after that
// every measure is multiplied by the scale while y walks down the card.
FormOverlayRenderer::Placed FormOverlayRenderer::place(const engine::OverlayForm& form,
                                                       const UiLayout& layout) {
  std::size_t switches = 0, buttons = 0;
  for (const FormControl& c : form.controls) (c.kind == FormControl::Kind::Switch ? switches : buttons)++;
  const float textHeight = switches ? kTextHeightWithSwitches : kTextHeight;
  // The last switch is followed by the wider space instead of a gap. One switch gives 140 + 24 =
  // 164 and, with buttons, a card of 662 units; two give 320 and 818.
  const float rows = switches ? static_cast<float>(switches) * (kRowHeight + kGap) - kGap + kSpace : 0.0f;
  const float cardHeight =
      kPad + kTitleHeight + kGap + textHeight + kSpace + rows + (buttons ? kButtonHeight : 0.0f) + kPad;

  const ScreenRect screen = layout.screen();
  // The UI's scale, unless that would take the card past the screen's edges.
  const float k =
      std::min({layout.scale(), screen.width * 0.98f / kCardWidth, screen.height * 0.98f / cardHeight});
  Placed out;
  out.scale = k;
  out.titlePx = kTitleFont * k;
  out.textPx = kTextFont * k;
  out.controlPx = kControlFont * k;
  out.statePx = kStateFont * k;
  out.card = {screen.x + (screen.width - kCardWidth * k) / 2, screen.y + (screen.height - cardHeight * k) / 2,
              kCardWidth * k, cardHeight * k};
  const float left = out.card.x + kPad * k, inner = (kCardWidth - 2 * kPad) * k;
  float y = out.card.y + kPad * k;
  out.title = {left, y, inner, kTitleHeight * k};
  y += (kTitleHeight + kGap) * k;
  out.text = {left, y, inner, textHeight * k};
  y += (textHeight + kSpace) * k;

  // Buttons are 470 units wide until they no longer fit side by side: the inner width is 1488, so
  // three keep 470 and four shrink to 345. The test for none also keeps the unsigned buttons - 1
  // from wrapping round.
  const float buttonWidth =
      buttons ? std::min(kButtonWidth * k, (inner - kButtonGap * k * static_cast<float>(buttons - 1)) /
                                               static_cast<float>(buttons))
              : 0.0f;
  const float rowOfButtons = static_cast<float>(buttons) * buttonWidth +
                             kButtonGap * k * static_cast<float>(buttons ? buttons - 1 : 0);
  float buttonX = left + (inner - rowOfButtons) / 2;
  // Buttons are set from the card's bottom edge but switches from the running y, so only the
  // height summed above keeps them apart; a change to one must be made in the other.
  const float buttonY = out.card.y + out.card.height - (kPad + kButtonHeight) * k;
  for (const FormControl& c : form.controls) {
    if (c.kind == FormControl::Kind::Switch) {
      out.controls.push_back({left, y, inner, kRowHeight * k});
      y += (kRowHeight + kGap) * k;
    } else {
      out.controls.push_back({buttonX, buttonY, buttonWidth, kButtonHeight * k});
      buttonX += buttonWidth + kButtonGap * k;
    }
  }
  return out;
}

// A finger between the controls or off the card marks nothing, yet the answer is still true.
bool FormOverlayRenderer::tap(engine::ScreenOverlay& overlay, const UiLayout& layout, float x, float y) {
  if (!overlay.form) return false;
  const Placed placed = place(*overlay.form, layout);
  for (std::size_t i = 0; i < placed.controls.size(); ++i) {
    // The first tap of a frame counts: a second one in the same frame was aimed at the form as it was
    // drawn, before the first one changed it.
    if (placed.controls[i].contains(x, y) && !overlay.formTapped) overlay.formTapped = i;
  }
  return true;
}

void FormOverlayRenderer::toggle(const FormControl& control, const ScreenRect& row, float k, bool focused) {
  drawn_.add(row, engine::UiKind::Panel, kRow).selected = focused;
  const ScreenRect track{row.x + row.width - (kSpace + kTrackWidth) * k,
                         row.y + (row.height - kTrackHeight * k) / 2, kTrackWidth * k, kTrackHeight * k};
  drawn_.add({row.x + kSpace * k, row.y, track.x - row.x - 2 * kSpace * k, row.height}, engine::UiKind::Text,
             kInk, control.text, kTextFont);
  drawn_.add(track, engine::UiKind::Panel, control.on ? kOn : kOff);
  // The knob at the end the switch is set to, its state in words at the other end.
  const float margin = (kTrackHeight - kKnob) / 2 * k;
  // In canvas units the margin is 8, so the knob starts 108 into the 180 wide track when on and 8
  // when off.
  const ScreenRect knob{control.on ? track.x + track.width - margin - kKnob * k : track.x + margin,
                        track.y + margin, kKnob * k, kKnob * k};
  drawn_.add(knob, engine::UiKind::Panel, kKnobFace);
  // The word gets the 108 units the knob leaves free: 0 to 108 when on, 72 to 180 when off.
  const ScreenRect word{control.on ? track.x : knob.x + knob.width, track.y,
                        track.width - knob.width - margin, track.height};
  drawn_.add(word, engine::UiKind::Text, control.on ? kKnobFace : kInk, control.on ? "On" : "Off",
             kStateFont);
}

void FormOverlayRenderer::draw(const engine::OverlayForm& form, const UiLayout& layout, UiRenderer& ui,
                               int width, int height, int focused) {
  // The list outlives the call, so without this the last frame's elements would be handed over
  // again.
  drawn_.clear();
  const Placed p = place(form, layout);
  // Added from back to front: the shade, the card, then what lies on it.
  drawn_.add(layout.screen(), engine::UiKind::Panel, kShade);
  drawn_.add(p.card, engine::UiKind::Panel, kCard);
  drawn_.add(p.title, engine::UiKind::Text, kInk, form.title, kTitleFont);
  drawn_.add(p.text, engine::UiKind::Text, kSoftInk, form.text, kTextFont);
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const FormControl& c = form.controls[i];
    if (c.kind == FormControl::Kind::Switch) {
      toggle(c, p.controls[i], p.scale, static_cast<int>(i) == focused);
    } else {
      drawn_
          .add(p.controls[i], engine::UiKind::Button, c.primary ? kPrimary : kSecondary, c.text, kControlFont)
          .selected = static_cast<int>(i) == focused;
    }
  }
  ui.draw(drawn_.placed(), layout, width, height);
}

}  // namespace window
