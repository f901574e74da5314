#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window {

// What the player did since the last frame, in window pixels with y down (as every platform reports).
struct PlatformEvent {
  enum class Kind {
    Quit,
    PointerDown,
    PointerUp,
    PointerMove,
    KeyDown,
    KeyUp,
    FocusLost,    // the app goes to the background: focus lost, minimised, sent away by the system
    FocusGained,  // and returns
    Resized,
    // A game controller: its buttons and axes by the names of SDL's controller API ("a", "b", "x",
    // "y", "start", "leftshoulder", "dpup", ...; "leftx", "lefty", "rightx", "righty", "lefttrigger",
    // "righttrigger") in `key`, whichever platform reports them, and which controller in `pointer`.
    PadDown,
    PadUp,
    PadAxis,    // `value`: a stick -1..1 (y down), a trigger 0..1
    PadRemoved  // unplugged: what it held goes
  };
  Kind kind = Kind::Quit;
  long long pointer = 0;  // which finger (the mouse is finger 0), or which controller
  float x = 0, y = 0;
  std::string key;  // key name in lower case: "escape", "left", "w", ...; or a controller's button or axis
  float value = 0;
};

// How the device is held, as a phone's orientation sensor tells it (the browser's device-orientation
// angles, degrees): `beta` about the device's x axis, `gamma` about its y axis, and how far the screen
// is turned from the device's natural upright (0, 90, 180, 270).
struct DeviceTilt {
  float beta = 0, gamma = 0;
  float screenAngle = 0;
};

// The platform under the renderer: a window (or an offscreen surface) with an OpenGL ES 3.0 context
// current, its events, and presenting a frame. The desktop has SdlPlatform, the browser build
// WebPlatform (the page's canvas on WebGL 2), and the renderer does not change.
class Platform {
 public:
  virtual ~Platform();
  // The size drawn into, in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // How many of those pixels make one CSS pixel (a 96th of an inch) on the screen shown on, so the UI
  // keeps a thumb's size on any screen; 1 where the platform cannot tell (an offscreen surface).
  virtual float pixelsPerCss() const { return 1.0f; }
  // Events since the last call, oldest first.
  virtual std::vector<PlatformEvent> poll() = 0;
  // Shows the frame just drawn (nothing for an offscreen surface).
  virtual void present() = 0;
  // The platform holds the game, as of the last poll: a phone held upright is asked to turn, and the
  // game waits meanwhile (no frame, no input) until it is turned back.
  virtual bool onHold() const { return false; }
  // How the device is held now; false where it cannot tell (no sensor, or none reported yet).
  virtual bool tilt(DeviceTilt& /*out*/) const { return false; }
  // Whether the device has a sensor to steer by: tilt steering is offered only where it does.
  virtual bool hasTilt() const { return false; }
  // A short vibration where the device offers one; nothing elsewhere.
  virtual void vibrate(int /*milliseconds*/) {}
  // The player's switch for vibrations as it stands, for the platform to keep where it keeps its own.
  virtual void keepVibration(bool /*on*/) {}

  // Fills `frames` stereo frames (left, right, left, ...: 2 x frames floats); called from the
  // platform's audio thread.
  using AudioFill = std::function<void(float* out, int frames)>;
  // Starts sound output at `sampleRate`, stereo. False with `problem` set when there is no sound to be
  // had (no device, or a platform without it): the game then plays on silent. The platform stops
  // calling `fill` before it goes.
  virtual bool startAudio(int sampleRate, AudioFill fill, std::string& problem);

  // Opens an https: address outside the game: the system's browser on the desktop, a new tab of the
  // page in the browser build. False with `problem` set when it cannot (nothing to hand it to, a
  // pop-up the browser blocked).
  virtual bool openUrl(const std::string& address, std::string& problem);
  // A browser opens a new tab only from inside a player's own touch, click or key. A platform with
  // that rule calls `now` from inside each such event as it happens, so that the window takes the
  // events there and then (the tap reaching its button, the button opening its address) rather than
  // at the next frame; the others never call it. An empty function stops it.
  virtual void setEventsNow(std::function<void()> now) { (void)now; }
};

struct PlatformOptions {
  std::string title = "busgame";
  int width = 1280;
  int height = 720;
  // No display needed: drawing happens on the software rasterizer and is only read back.
  bool offscreen = false;
  // Sound output (pictures and tests go without).
  bool audio = false;
  // The browser build: the page's canvas drawn on, as its CSS selector (size and offscreen do not
  // apply: the page sizes the canvas).
  std::string canvas = "#canvas";
};

// The build's platform: SDL's window or offscreen surface on the desktop, the page's canvas in the
// browser build. Null with `problem` set when none can be had.
std::unique_ptr<Platform> openPlatform(const PlatformOptions& options, std::string& problem);

// The desktop platform (SDL2). Null with `problem` set when no window or context can be had, e.g.
// no display for a visible window, and always in the browser build (which has no SDL).
std::unique_ptr<Platform> openSdlPlatform(const PlatformOptions& options, std::string& problem);

// Whether a visible window can be opened here (a display to show it on).
bool displayAvailable();

}  // namespace window
