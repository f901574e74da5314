#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One ad on the screen: a banner, or a full-screen ad that covers everything.
struct OverlaySurface {
  enum class Kind { Banner, FullScreen };
  Kind kind = Kind::Banner;
  // Where a banner sits on the UI's reference canvas (1920 x 1080, scaled to the screen as the UI
  // is): its anchor as fractions of the screen from the left and from the top (0, 0.5 or 1; the
  // banner's own point at the same fractions lies there), and its size in canvas units. A full-screen
  // ad fills the screen whatever these say.
  float anchorX = 0.5f, anchorY = 0.0f;
  float width = 0, height = 0;
  // The mark the network puts on every ad of a test unit, as the player sees it: "Test Ad".
  std::string label;
  // What the ad shows: its kind ("Interstitial", "Rewarded", ...).
  std::string title;
  // A line under the title: its size, the reward's countdown, that the reward was earned.
  std::string caption;
  // The close control is up; a full-screen ad's close control may come up only after a while.
  bool closable = false;
};

// A form an SDK puts before the player over everything, the ads too (the consent form): a title, a
// text and its controls, which the window lays out and draws. A switch shows its state; a primary
// button stands out as the way on.
struct OverlayForm {
  struct Control {
    enum class Kind { Button, Switch };
    Kind kind = Kind::Button;
    std::string text;
    bool on = false;
    bool primary = false;
  };
  std::string title;
  std::string text;
  std::vector<Control> controls;
};

// What the SDKs lay over the game this frame, above every scene's UI (the ad managers' own panels are
// scene UI and lie under it): the ads, and the consent form over them. The host's modules write them
// after every frame; the window draws them and writes back what the player did to them between
// frames, which the modules hand on to their SDK after the next frame.
struct ScreenOverlay {
  // Banners first; a full-screen ad, if any, last (drawn on top of them).
  std::vector<OverlaySurface> surfaces;
  // The consent module's form, over the ads; written by its host module after every frame.
  std::optional<OverlayForm> form;

  // The player tapped the full-screen ad's close control / the ad itself (cleared once handed on).
  bool closeTapped = false;
  bool adTapped = false;
  // The form's control the player tapped (its index in `form->controls`), and the way back on the form
  // (Escape); cleared once handed on.
  std::optional<std::size_t> formTapped;
  bool formBack = false;
  // A player has the screen before their eyes (a window is open), so an ad on screen is being
  // watched and a rewarded one earns its reward by being watched to its end. A run without a window
  // has no one to watch; its play scripts say what the player does (`ads watch`, `ads close`).
  bool watched = false;

  const OverlaySurface* fullScreen() const {
    return !surfaces.empty() && surfaces.back().kind == OverlaySurface::Kind::FullScreen ? &surfaces.back()
                                                                                         : nullptr;
  }
};

}  // namespace engine
