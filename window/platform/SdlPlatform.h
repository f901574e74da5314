#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "window/platform/Platform.h"

struct SDL_Window;
struct _SDL_GameController;

namespace window {

// The desktop platform: an SDL2 window with an OpenGL ES 3.0 context, or SDL's offscreen driver on
// Mesa's software rasterizer when there is no display. Game controllers come through SDL's
// game-controller API, with the mapping database SDL carries: each one is opened as it is plugged in
// (or found at the start) and closed as it goes.
class SdlPlatform : public Platform {
 public:
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Null with `problem` set when SDL, the window or the context cannot be had.
  static std::unique_ptr<SdlPlatform> open(const PlatformOptions& options, std::string& problem);

  int width() const override;
  int height() const override;
  float pixelsPerCss() const override;
  std::vector<PlatformEvent> poll() override;
  void present() override;
  bool startAudio(int sampleRate, AudioFill fill, std::string& problem) override;

  // Hands an address to the system: true once it is on its way, else false with `problem` set.
  using UrlOpener = std::function<bool(const std::string& address, std::string& problem)>;
  // The system's: SDL's URL opening, to the desktop's default browser.
  static bool systemOpener(const std::string& address, std::string& problem);
  // The opener openUrl uses (systemOpener unless replaced: a test watches what would be opened).
  void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
  bool openUrl(const std::string& address, std::string& problem) override;

 private:
  SdlPlatform() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool offscreen_ = false;
  unsigned audioDevice_ = 0;  // SDL_AudioDeviceID; 0 for none
  AudioFill fill_;
  UrlOpener opener_ = systemOpener;
  bool controllers_ = false;                  // SDL's game-controller subsystem started
  std::map<int, _SDL_GameController*> pads_;  // by joystick instance id
};

}  // namespace window
