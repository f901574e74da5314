#include "window/platform/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace window {

namespace {

std::string keyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

#if defined(__unix__) && !defined(__ANDROID__)
// Whether `program` is an executable file in a folder of PATH.
bool onPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  for (std::string_view rest = path; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::path(folder) / program, error);
    using std::filesystem::perms;
    if (!error && std::filesystem::is_regular_file(status) &&
        (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
            perms::none) {
      return true;
    }
  }
  return false;
}
#endif

}  // namespace

bool displayAvailable() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(variable); value && *value) return true;
  }
  return false;
}

std::unique_ptr<Platform> openSdlPlatform(const PlatformOptions& options, std::string& problem) {
  return SdlPlatform::open(options, problem);
}

std::unique_ptr<Platform> openPlatform(const PlatformOptions& options, std::string& problem) {
  return SdlPlatform::open(options, problem);
}

std::unique_ptr<SdlPlatform> SdlPlatform::open(const PlatformOptions& options, std::string& problem) {
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    problem = std::string("cannot start SDL's video: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform);
  platform->offscreen_ = options.offscreen;
  // OpenGL ES 3.0 and nothing above it, so what is drawn here is what WebGL 2 can draw.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!options.offscreen) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  platform->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.width, options.height, flags);
  if (!platform->window_) {
    problem = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  platform->context_ = SDL_GL_CreateContext(platform->window_);
  if (!platform->context_) {
    problem = std::string("cannot make an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(platform->window_, platform->context_);
  // No controller is no reason to play without a window: the game then has the keys and the pointer.
  platform->controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Held once more for the process: the GL driver then stays loaded to the end, so the leak checker of
  // the sanitizer builds can name the driver's own allocations (tests/lsan.supp) instead of an unloaded
  // module. A driver is loaded once per process anyway.
  SDL_GL_LoadLibrary(nullptr);
  if (!options.offscreen) SDL_GL_SetSwapInterval(1);
  return platform;
}

SdlPlatform::~SdlPlatform() {
  // The device's thread stops before what it fills from goes.
  if (audioDevice_) {
    SDL_CloseAudioDevice(audioDevice_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  for (const auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlPlatform::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int SdlPlatform::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

float SdlPlatform::pixelsPerCss() const {
  if (offscreen_) return 1.0f;
  // A screen that counts points apart from pixels says the ratio itself; otherwise the display's
  // dots per inch, a CSS pixel being a 96th of one. A coarser screen, or one that tells nothing,
  // keeps one pixel for one CSS pixel.
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  if (windowW > 0 && static_cast<float>(width()) > 1.01f * static_cast<float>(windowW))
    return static_cast<float>(width()) / static_cast<float>(windowW);
  float dpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && std::isfinite(dpi))
    return std::clamp(dpi / 96.0f, 1.0f, 8.0f);
  return 1.0f;
}

std::vector<PlatformEvent> SdlPlatform::poll() {
  std::vector<PlatformEvent> events;
  // Window coordinates to drawable pixels (they differ on high-density screens).
  int windowW = 1, windowH = 1;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  const float sx = static_cast<float>(width()) / static_cast<float>(windowW > 0 ? windowW : 1);
  const float sy = static_cast<float>(height()) / static_cast<float>(windowH > 0 ? windowH : 1);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    PlatformEvent out;
    switch (e.type) {
      case SDL_QUIT:
        out.kind = PlatformEvent::Kind::Quit;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // A touch also arrives as a finger event; its mouse copy would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) continue;
        out.kind =
            e.type == SDL_MOUSEBUTTONDOWN ? PlatformEvent::Kind::PointerDown : PlatformEvent::Kind::PointerUp;
        out.x = static_cast<float>(e.button.x) * sx;
        out.y = static_cast<float>(e.button.y) * sy;
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
        out.kind = PlatformEvent::Kind::PointerMove;
        out.x = static_cast<float>(e.motion.x) * sx;
        out.y = static_cast<float>(e.motion.y) * sy;
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        out.kind = e.type == SDL_FINGERDOWN ? PlatformEvent::Kind::PointerDown
                   : e.type == SDL_FINGERUP ? PlatformEvent::Kind::PointerUp
                                            : PlatformEvent::Kind::PointerMove;
        // Finger 0 is the mouse; fingers count from 1.
        out.pointer = static_cast<long long>(e.tfinger.fingerId) + 1;
        out.x = e.tfinger.x * static_cast<float>(width());
        out.y = e.tfinger.y * static_cast<float>(height());
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) continue;
        out.kind = e.type == SDL_KEYDOWN ? PlatformEvent::Kind::KeyDown : PlatformEvent::Kind::KeyUp;
        out.key = keyName(e.key.keysym.sym);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // Told by joystick index (once for each found at the start too); known from here on by the
        // instance id its other events carry.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          if (!pads_.emplace(id, pad).second) SDL_GameControllerClose(pad);
        }
        continue;
      case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = pads_.find(e.cdevice.which);
        if (it == pads_.end()) continue;
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        out.kind = PlatformEvent::Kind::PadRemoved;
        out.pointer = e.cdevice.which;
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const char* name =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
        if (!name) continue;
        out.kind =
            e.type == SDL_CONTROLLERBUTTONDOWN ? PlatformEvent::Kind::PadDown : PlatformEvent::Kind::PadUp;
        out.pointer = e.cbutton.which;
        out.key = name;
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        const char* name =
            SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
        if (!name) continue;
        out.kind = PlatformEvent::Kind::PadAxis;
        out.pointer = e.caxis.which;
        out.key = name;
        out.value = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
        break;
      }
      // A phone sends the app away and back; a desktop window loses focus or is minimised. Either is
      // the app going to the background for the game.
      case SDL_APP_WILLENTERBACKGROUND:
        out.kind = PlatformEvent::Kind::FocusLost;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        out.kind = PlatformEvent::Kind::FocusGained;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          out.kind = PlatformEvent::Kind::FocusLost;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          out.kind = PlatformEvent::Kind::FocusGained;
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          out.kind = PlatformEvent::Kind::Resized;
        } else {
          continue;
        }
        break;
      default:
        continue;
    }
    events.push_back(std::move(out));
  }
  return events;
}

bool SdlPlatform::startAudio(int sampleRate, AudioFill fill, std::string& problem) {
  if (audioDevice_) {
    problem = "sound has started already";
    return false;
  }
  // SDL_AUDIODRIVER=dummy gives a device that plays nothing; "none" (or no device) fails here.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem = std::string("cannot start SDL's audio: ") + SDL_GetError();
    return false;
  }
  fill_ = std::move(fill);
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.userdata = this;
  want.callback = [](void* self, Uint8* stream, int bytes) {
    static_cast<SdlPlatform*>(self)->fill_(reinterpret_cast<float*>(stream),
                                           bytes / static_cast<int>(2 * sizeof(float)));
  };
  SDL_AudioSpec have{};
  // Format, rate and channels as asked: SDL converts for the device.
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!audioDevice_) {
    problem = std::string("cannot open a sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(audioDevice_, 0);
  return true;
}

bool SdlPlatform::systemOpener(const std::string& address, std::string& problem) {
#if defined(__unix__) && !defined(__ANDROID__)
  // Here SDL hands the address to xdg-open from a process it does not wait for, and says it opened
  // whether or not xdg-open could be started: without one there is no browser it could reach.
  if (!onPath("xdg-open")) {
    problem = "there is no xdg-open on PATH to hand it to the desktop's browser";
    return false;
  }
#endif
  if (SDL_OpenURL(address.c_str()) != 0) {
    problem = std::string("the system cannot open it: ") + SDL_GetError();
    return false;
  }
  return true;
}

bool SdlPlatform::openUrl(const std::string& address, std::string& problem) {
  if (!opener_) {
    problem = "this window opens no addresses";
    return false;
  }
  return opener_(address, problem);
}

void SdlPlatform::present() {
  if (!offscreen_) SDL_GL_SwapWindow(window_);
}

}  // namespace window
