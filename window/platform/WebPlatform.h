#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/platform/Platform.h"

namespace engine {
class Device;
}

namespace window {

// The browser platform (built only by emscripten): the page's canvas with a WebGL 2 context (the
// OpenGL ES 3.0 the renderer keeps to), its touches (several fingers at once), the mouse and the keys,
// the page hidden and shown again as the app going to the background and back, and sound through the
// browser's Web Audio. Everything here runs on the page's main thread, between frames.
class WebPlatform : public Platform {
 public:
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // `canvas` is the element's CSS selector, e.g. "#canvas". Null with `problem` set when the browser
  // gives no WebGL 2 context.
  static std::unique_ptr<WebPlatform> open(const std::string& canvas, std::string& problem);

  int width() const override { return width_; }
  int height() const override { return height_; }
  // The canvas's backing store per CSS pixel of the page: the screen's pixel ratio.
  float pixelsPerCss() const override { return scaleX(); }
  std::vector<PlatformEvent> poll() override;
  // The browser shows the frame when the page's frame callback returns.
  void present() override {}
  // While the page shows its note asking a phone held upright to turn (web/index.html's #turn).
  bool onHold() const override { return held_; }
  bool startAudio(int sampleRate, AudioFill fill, std::string& problem) override;
  // A new tab (window.open with noopener). The browser lets it through only from inside a player's
  // touch, click or key, hence setEventsNow: called from inside each of those as it happens.
  bool openUrl(const std::string& address, std::string& problem) override;
  void setEventsNow(std::function<void()> now) override { eventsNow_ = std::move(now); }
  bool tilt(DeviceTilt& out) const override;
  bool hasTilt() const override;
  void vibrate(int milliseconds) override;
  void keepVibration(bool on) override;

  // The device's memory and reachability as the browser reports them (navigator.deviceMemory,
  // navigator.onLine and the connection's type); what the browser keeps to itself stays as it was.
  static void describeDevice(engine::Device& device);

  // Called by the page's audio callback: `frames` stereo frames (interleaved) into `out`.
  void fillAudio(float* out, int frames);

 private:
  WebPlatform() = default;
  // The browser's game controllers (its Gamepad API, in the standard layout), read once a frame: what
  // changed since the last frame as the platform's controller events.
  void pollPads();
  // The canvas's backing store follows its size on the page times the screen's pixel ratio.
  bool fitCanvas();
  void push(PlatformEvent event) { events_.push_back(std::move(event)); }
  // From inside a touch's end, a click's release or a key: the window takes the events now.
  void takeNow() {
    if (eventsNow_) eventsNow_();
  }
  // From the page's CSS pixels to the drawing buffer's pixels.
  float scaleX() const;
  float scaleY() const;

  std::string canvas_;
  int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE (an int)
  int width_ = 0, height_ = 0;
  double cssWidth_ = 1, cssHeight_ = 1;
  bool mouseDown_ = false;
  bool audioStarted_ = false;
  bool held_ = false;
  AudioFill fill_;
  std::function<void()> eventsNow_;
  std::vector<PlatformEvent> events_;
  static constexpr int kPadSlots = 4, kPadButtons = 17, kPadAxes = 4;
  static constexpr int kPadSlot = 1 + kPadButtons + kPadAxes;
  std::array<float, kPadSlots * kPadSlot> pads_{};
  int keptVibration_ = -1;  // the switch as last kept in the page's storage; -1 before
};

}  // namespace window
