#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "window/audio/AudioMixer.h"
#include "window/audio/SceneAudio.h"
#include "window/input/Haptics.h"
#include "window/input/PadInput.h"
#include "window/input/TiltSteering.h"
#include "window/input/TouchControls.h"
#include "window/platform/Platform.h"
#include "window/rendering/Image.h"
#include "window/rendering/Renderer.h"

namespace engine {
class Engine;
class SceneObject;
class UiFocus;
}  // namespace engine

namespace window {

// The game on a screen: a platform's window (or offscreen surface), the renderer, and the player's
// fingers turned into the engine's button presses, its keys into the engine's held keys and axes. Everything
// here runs between frames on the main thread, which is where the engine takes reports from a platform layer.
class GameWindow {
 public:
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // On the build's platform (openPlatform). Null with `problem` set when there is no window, context
  // or renderer to be had. Without a sound device the window opens all the same, silent, and says why
  // in audioProblem().
  static std::unique_ptr<GameWindow> open(const PlatformOptions& options, std::string& problem);
  // The same on a platform of the caller's, whose OpenGL ES context is current.
  static std::unique_ptr<GameWindow> open(std::unique_ptr<Platform> platform, bool audio,
                                          std::string& problem);

  // What the player did since the last frame, reported to the engine; false once the player closed
  // the window.
  bool handleEvents(engine::Engine& engine);
  // A screen a player sits at: from now on the engine's device opens addresses through this window's
  // platform (the system's browser, a new tab of the page), and on a platform that opens them only
  // from inside a player's own event the window takes the events there and then
  // (Platform::setEventsNow), so a tap on a link opens it from its own touch. Until then the device
  // only records what is opened; once the window has gone, it says that nothing was.
  void openOutsideAddresses(engine::Engine& engine);
  // The current frame on the window, its sounds and its vibrations.
  void show(engine::Engine& engine);
  // The current frame at a size of its own, read back.
  Image capture(engine::Engine& engine, int width, int height);
  // What the current frame puts where, in CSS pixels: on the window's screen, or on a screen of
  // `width` x `height` pixels with one CSS pixel a pixel (as a picture of that size shows it).
  LayoutReport layoutReport(engine::Engine& engine);
  LayoutReport layoutReport(engine::Engine& engine, int width, int height);
  // What the world of the last frame drawn cost: draw calls, visuals drawn and left out.
  const WorldStats& worldStats() const { return renderer_->world().lastStats(); }
  // Where the world was last drawn from.
  const ViewPoint& worldView() const { return renderer_->world().lastView(); }
  // Whether the world's effects (the wheels' dirt, the exhaust, the tracks, the snowfall) are drawn:
  // on, unless a picture is to be weighed without them.
  void showEffects(bool on) { renderer_->world().effects().setEnabled(on); }
  // How many of the UI's pictures of parts have been drawn since the window opened (each is drawn
  // again only when what it shows changes).
  int pictureDraws() const { return renderer_->thumbnails().drawn(); }

  Platform& platform() { return *platform_; }
  // Where the driving controls and the joystick sit, and what Escape taps (config/controls.json).
  void setControlsLayout(ControlsLayout layout) { controls_.setLayout(std::move(layout)); }
  const TouchControls& controls() const { return controls_; }
  // The locked buttons whose answer to a tap (a shake and the padlock) is on screen, by path, with the
  // real time of the tap.
  const std::map<std::string, double>& refusals() const { return refusals_; }
  // Whether the app is away (focus lost or minimised) as last told to the engine.
  bool inBackground() const { return background_; }
  // Whether the platform holds the game (a phone held upright, asked to turn), as of the last
  // handleEvents: no frame is to run, and every control has been let go.
  bool onHold() const { return onHold_; }
  // Why the game is silent; empty when it has sound (or was opened without).
  const std::string& audioProblem() const { return audioProblem_; }

 private:
  GameWindow() = default;
  // Escape does what the screen's way back does: it taps the first button of the layout's escape
  // list (a level's "Pause", a panel's "Back", ...) that is active and interactable; none, nothing.
  void pressEscape(engine::Engine& engine);
  // Escape and a controller's B: the form's way back, a full-screen ad's close, else the screen's.
  void goBack(engine::Engine& engine);
  // The controls' mode for the scene as it stands, on the window's screen; the focus's buttons too.
  void refreshControls(engine::Engine& engine);
  // The driving controls the game calls for, and those drawn (none while a controller drives).
  ControlsMode calledMode(engine::Engine& engine, const UiLayout& layout) const;
  ControlsMode shownMode(engine::Engine& engine, const UiLayout& layout) const;
  // Whether the focus is drawn (and Enter, Space or A press it): it is shown, and this is a screen
  // without driving controls, or Tab brought it onto this one.
  bool focusDrawn(engine::Engine& engine) const;
  // A key or a controller's button that navigates: the focus shows, moved by `how` once it was drawn;
  // `tab` brings it onto a driving screen too.
  void navigate(engine::Engine& engine, bool tab, const std::function<void(engine::UiFocus&)>& how);
  void pressFocus(engine::Engine& engine);
  void padButton(engine::Engine& engine, const PlatformEvent& e);
  // The app goes away or comes back: told to the engine once per change. Going away lets go of every
  // key, finger, button and control, whose releases would never be heard.
  void setBackground(engine::Engine& engine, bool away);
  // Every key, finger, button and control goes, without a tap: their releases would never be heard.
  void letGo(engine::Engine& engine);
  // What the renderer draws on top of the scene's UI: buttons held down, the driving controls.
  UiExtras extras(engine::Engine& engine, int width, int height, float pixelsPerCss);
  // The UI's layout on the window's screen.
  UiLayout screenLayout() const;

  // Declared before the platform: its audio thread stops before the mixer goes.
  std::unique_ptr<AudioMixer> mixer_;
  SceneAudio sceneAudio_;
  std::string audioProblem_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Renderer> renderer_;
  // The path of the button each finger went down on: found again when it lets go, as the button may
  // have gone with a scene change meanwhile.
  std::map<long long, std::string> pressed_;
  std::map<std::string, double> refusals_;
  // The finger that is the engine's pointer (what a drag of the garage camera follows): the first one
  // down on no driving control and no ad, with where it was last.
  struct Pointer {
    long long finger;
    float x, y;
  };
  std::optional<Pointer> pointer_;
  TouchControls controls_;
  PadInput pad_;
  // A controller drives: the on-screen controls hide until the next touch.
  bool padDriving_ = false;
  // Tab brought the focus onto this screen of driving controls (where the arrows steer).
  bool tabbed_ = false;
  ControlsMode called_ = ControlsMode::Hidden;
  // The buttons a controller's button holds down (X the horn), by its name, with the button's path.
  std::map<std::string, std::string> padPressed_;
  TiltSteering tilt_;
  Haptics haptics_;
  bool background_ = false;
  bool onHold_ = false;
  // The player closed the window: heard once, whichever call took the events.
  bool closed_ = false;
  // Taking the events now, so a call from inside them waits for the next.
  bool handling_ = false;
  // Held while the window lives: what the device's opener asks first.
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

}  // namespace window
