#include "window/platform/WebPlatform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/Device.h"

// The page's side of sound: a Web Audio context pulling stereo blocks from the game (interleaved, as
// the mixer makes them, and parted here into the two channels), started at the
// player's first touch, click or key (browsers refuse sound before one) and held while the page is away.
// clang-format off
EM_JS(int, busgame_web_start_audio, (int sampleRate, void* platform, float* buffer, int room), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var context;
  try {
    context = new Context({sampleRate: sampleRate});
  } catch (e) {
    return 0;
  }
  var frames = 1024;
  if (2 * frames > room) return 0;
  var node = context.createScriptProcessor(frames, 0, 2);
  var open = true;
  context.addEventListener('statechange', function() {
    if (context.state === 'closed') open = false;
  });
  node.onaudioprocess = function(e) {
    var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
    if (!open || Module['busgameAudio'] !== context) {
      left.fill(0);
      right.fill(0);
      return;
    }
    var n = left.length;
    _busgame_web_fill_audio(platform, buffer, n);
    var at = buffer >> 2;
    for (var i = 0; i < n; ++i) {
      left[i] = HEAPF32[at + 2 * i];
      right[i] = HEAPF32[at + 2 * i + 1];
    }
  };
  node.connect(context.destination);
  var resume = function() {
    if (!document.hidden && context.state !== 'running') context.resume();
  };
  ['touchend', 'mousedown', 'keydown'].forEach(function(type) {
    document.addEventListener(type, resume, true);
  });
  document.addEventListener('visibilitychange', function() {
    if (document.hidden) context.suspend(); else resume();
  });
  Module['busgameAudio'] = context;
  return 1;
});

EM_JS(void, busgame_web_stop_audio, (), {
  var context = Module['busgameAudio'];
  if (!context) return;
  delete Module['busgameAudio'];
  context.close();
});

EM_JS(int, busgame_web_device_memory_mb, (), {
  var gigabytes = navigator.deviceMemory;
  return gigabytes ? Math.round(gigabytes * 1024) : 0;
});

// 1 while the page's note to turn the phone shows: the page's own rule (a stylesheet's media query)
// decides, so the game waits exactly while the player is asked to turn.
EM_JS(int, busgame_web_turn_shown, (), {
  var note = document.getElementById('turn');
  return note && getComputedStyle(note).display !== 'none' ? 1 : 0;
});

// A new tab at the address: 1 handed to the browser, 0 not (it threw), 2 most likely blocked (no
// player's touch, click or key is being handled, which a browser's pop-up rule asks for). noopener
// gives the page opened no handle on the game's, and makes window.open return null either way.
EM_JS(int, busgame_web_open_url, (const char* address), {
  var activation = navigator.userActivation;
  var active = !activation || activation.isActive;
  try {
    window.open(UTF8ToString(address), '_blank', 'noopener');
  } catch (e) {
    console.error('busgame: window.open threw: ' + e);
    return 0;
  }
  return active ? 1 : 2;
});

// 0 offline, 1 on a mobile network, 2 otherwise (what the browser says of the connection, if anything).
EM_JS(int, busgame_web_reachability, (), {
  if (!navigator.onLine) return 0;
  var connection = navigator.connection;
  return connection && connection.type === 'cellular' ? 1 : 2;
});
// The game controllers the browser maps to its standard layout, into `out`: per slot, 1 when one is
// there, then its 17 buttons' values (0 to 1) and its 4 axes, as many slots as fit; returns the slots
// written (a slot whose controller went stays, empty, so the others keep their places).
EM_JS(int, busgame_web_gamepads, (float* out, int room), {
  var pads = navigator.getGamepads ? navigator.getGamepads() : [];
  var slot = 22, count = Math.min(pads.length, Math.floor(room / slot));
  for (var i = 0; i < count; ++i) {
    var p = pads[i], at = (out >> 2) + i * slot;
    var there = p && p.connected !== false && p.mapping === 'standard';
    HEAPF32[at] = there ? 1 : 0;
    for (var b = 0; b < 17; ++b) {
      var button = there ? p.buttons[b] : null;
      HEAPF32[at + 1 + b] = !button ? 0 : (typeof button === 'object' ? (button.pressed ? Math.max(button.value, 1e-3) : button.value) : button);
    }
    for (var a = 0; a < 4; ++a) HEAPF32[at + 18 + a] = there && typeof p.axes[a] === 'number' ? p.axes[a] : 0;
  }
  return count;
});

// How the phone is held (web/index.html keeps the last device-orientation angles): beta, gamma and the
// screen's turn into `out`; 0 when none came.
EM_JS(int, busgame_web_tilt, (float* out), {
  var t = Module['busgameTilt'];
  if (!t) return 0;
  HEAPF32[out >> 2] = t.beta;
  HEAPF32[(out >> 2) + 1] = t.gamma;
  HEAPF32[(out >> 2) + 2] = t.angle;
  return 1;
});

// 1 where the page can steer by tilt (web/index.html decides: a phone's sensor reporting, or one the
// browser asks permission for).
EM_JS(int, busgame_web_has_tilt, (), {
  return Module['busgameHasTilt'] && Module['busgameHasTilt']() ? 1 : 0;
});

EM_JS(void, busgame_web_vibrate, (int ms), {
  if (Module['busgameVibrate']) Module['busgameVibrate'](ms);
});

// The player's vibration switch, kept in the page's own storage (web/index.html reads it too): 1 on,
// 0 off; and whether the browser can vibrate at all on a device held in the hand.
EM_JS(int, busgame_web_vibration_kept, (), {
  try { return localStorage.getItem('busgame-vibration') === 'off' ? 0 : 1; } catch (e) { return 1; }
});
EM_JS(void, busgame_web_keep_vibration, (int on), {
  try { localStorage.setItem('busgame-vibration', on ? 'on' : 'off'); } catch (e) {}
});
EM_JS(int, busgame_web_can_vibrate, (), {
  return typeof navigator.vibrate === 'function' && matchMedia('(pointer: coarse)').matches ? 1 : 0;
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void busgame_web_fill_audio(void* platform, float* out, int frames) {
  static_cast<window::WebPlatform*>(platform)->fillAudio(out, frames);
}

namespace window {

namespace {

using Kind = PlatformEvent::Kind;

// The browser's key names as the desktop's (SDL's, in lower case): "escape", "left", "w", "space", ...
std::string keyName(const char* key) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"ArrowLeft", "left"}, {"ArrowRight", "right"}, {"ArrowUp", "up"},   {"ArrowDown", "down"},
      {"Escape", "escape"},  {"Enter", "return"},     {" ", "space"},      {"Backspace", "backspace"},
      {"Tab", "tab"},        {"Shift", "shift"},      {"Control", "ctrl"}, {"Alt", "alt"},
  };
  for (const auto& [browser, desktop] : kNames) {
    if (browser == key) return std::string(desktop);
  }
  std::string name = key;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The keys the game plays with: the page keeps them (no scrolling by the arrows or space); every other
// key still does what the browser does with it.
bool gameKey(const std::string& name) {
  for (std::string_view key :
       {"left", "right", "up", "down", "escape", "space", "return", "tab", "w", "a", "s", "d"}) {
    if (name == key) return true;
  }
  return false;
}

}  // namespace

bool displayAvailable() {
  return true;
}

// The desktop's platform is not in the browser build; the page opens a WebPlatform instead.
std::unique_ptr<Platform> openSdlPlatform(const PlatformOptions& /*options*/, std::string& problem) {
  problem = "the browser build has no SDL window or offscreen surface";
  return nullptr;
}

std::unique_ptr<Platform> openPlatform(const PlatformOptions& options, std::string& problem) {
  return WebPlatform::open(options.canvas, problem);
}

std::unique_ptr<WebPlatform> WebPlatform::open(const std::string& canvas, std::string& problem) {
  std::unique_ptr<WebPlatform> platform(new WebPlatform);
  platform->canvas_ = canvas;
  const char* target = platform->canvas_.c_str();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // WebGL 2 is OpenGL ES 3.0: what the renderer draws with on the desktop too.
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  platform->context_ = emscripten_webgl_create_context(target, &attributes);
  if (platform->context_ <= 0) {
    problem = "the browser gives no WebGL 2 context";
    return nullptr;
  }
  emscripten_webgl_make_context_current(platform->context_);
  platform->fitCanvas();

  WebPlatform* self = platform.get();
  // Touches: each finger that changed, by its own id (finger 0 is the mouse). Taken from the browser,
  // so the page neither scrolls, zooms nor sends its copies as mouse events.
  const auto touch = [](int type, const EmscriptenTouchEvent* e, void* user) -> EM_BOOL {
    auto* p = static_cast<WebPlatform*>(user);
    const Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Kind::PointerDown
                      : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Kind::PointerMove
                                                           : Kind::PointerUp;
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      PlatformEvent out;
      out.kind = kind;
      out.pointer = static_cast<long long>(t.identifier) + 1;
      out.x = static_cast<float>(t.targetX) * p->scaleX();
      out.y = static_cast<float>(t.targetY) * p->scaleY();
      p->push(std::move(out));
    }
    // A finger lifting is where a tap lands: taken now, a link it opens comes from this touch.
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) p->takeNow();
    return EM_TRUE;
  };
  emscripten_set_touchstart_callback(target, self, EM_TRUE, touch);
  emscripten_set_touchmove_callback(target, self, EM_TRUE, touch);
  emscripten_set_touchend_callback(target, self, EM_TRUE, touch);
  emscripten_set_touchcancel_callback(target, self, EM_TRUE, touch);

  // The mouse is finger 0: pressed on the canvas, followed and let go anywhere on the page.
  const auto mouse = [](int type, const EmscriptenMouseEvent* e, void* user) -> EM_BOOL {
    auto* p = static_cast<WebPlatform*>(user);
    PlatformEvent out;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      if (e->button != 0) return EM_FALSE;
      p->mouseDown_ = true;
      out.kind = Kind::PointerDown;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      if (e->button != 0 || !p->mouseDown_) return EM_FALSE;
      p->mouseDown_ = false;
      out.kind = Kind::PointerUp;
    } else {
      out.kind = Kind::PointerMove;
    }
    out.x = static_cast<float>(e->canvasX) * p->scaleX();
    out.y = static_cast<float>(e->canvasY) * p->scaleY();
    p->push(std::move(out));
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) p->takeNow();
    return EM_FALSE;
  };
  emscripten_set_mousedown_callback(target, self, EM_TRUE, mouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, mouse);

  const auto key = [](int type, const EmscriptenKeyboardEvent* e, void* user) -> EM_BOOL {
    const std::string name = keyName(e->key);
    if (!e->repeat) {
      PlatformEvent out;
      out.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
      out.key = name;
      static_cast<WebPlatform*>(user)->push(std::move(out));
      static_cast<WebPlatform*>(user)->takeNow();
    }
    return gameKey(name) ? EM_TRUE : EM_FALSE;
  };
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, key);

  // A hidden page is the app sent to the background (another tab, the phone's home screen, the screen
  // locked); shown again, it has come back. The browser runs no frame meanwhile, so the game hears of
  // both at the first frame after the return, as a phone app hears of a quick trip away.
  const auto visibility = [](int, const EmscriptenVisibilityChangeEvent* e, void* user) -> EM_BOOL {
    PlatformEvent out;
    out.kind = e->hidden ? Kind::FocusLost : Kind::FocusGained;
    static_cast<WebPlatform*>(user)->push(std::move(out));
    return EM_FALSE;
  };
  emscripten_set_visibilitychange_callback(self, EM_TRUE, visibility);
  return platform;
}

WebPlatform::~WebPlatform() {
  // The page asks for no more sound from what goes now.
  if (audioStarted_) busgame_web_stop_audio();
  const char* target = canvas_.c_str();
  emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

bool WebPlatform::fitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
  if (cssW < 1 || cssH < 1) return false;
  // Sharp on a phone's dense screen, but no more than twice the page's pixels: a phone's
  // three-times screen would cost more than twice the fill for little that shows.
  double ratio = emscripten_get_device_pixel_ratio();
  if (!(ratio >= 1)) ratio = 1;
  if (ratio > 2) ratio = 2;
  const int w = static_cast<int>(std::lround(cssW * ratio));
  const int h = static_cast<int>(std::lround(cssH * ratio));
  cssWidth_ = cssW;
  cssHeight_ = cssH;
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  emscripten_set_canvas_element_size(canvas_.c_str(), w, h);
  return true;
}

float WebPlatform::scaleX() const {
  return static_cast<float>(width_ / cssWidth_);
}
float WebPlatform::scaleY() const {
  return static_cast<float>(height_ / cssHeight_);
}

void WebPlatform::pollPads() {
  static constexpr const char* kButtons[kPadButtons] = {
      "a",     "b",         "x",          "y",    "leftshoulder", "rightshoulder", nullptr,   nullptr, "back",
      "start", "leftstick", "rightstick", "dpup", "dpdown",       "dpleft",        "dpright", "guide"};
  static constexpr const char* kAxes[kPadAxes] = {"leftx", "lefty", "rightx", "righty"};
  float now[kPadSlots * kPadSlot] = {};
  const int count = busgame_web_gamepads(now, static_cast<int>(std::size(now)));
  for (int pad = 0; pad < kPadSlots; ++pad) {
    const float* was = &pads_[static_cast<std::size_t>(pad * kPadSlot)];
    const float* is = &now[pad * kPadSlot];
    if (pad >= count || is[0] == 0) {
      if (was[0] != 0) {
        PlatformEvent gone;
        gone.kind = Kind::PadRemoved;
        gone.pointer = pad;
        push(std::move(gone));
      }
      continue;
    }
    const auto event = [&](Kind kind, const char* name, float value) {
      PlatformEvent out;
      out.kind = kind;
      out.pointer = pad;
      out.key = name;
      out.value = value;
      push(std::move(out));
    };
    for (int b = 0; b < kPadButtons; ++b) {
      const float before = was[0] != 0 ? was[1 + b] : 0, after = is[1 + b];
      // The triggers are axes, as on the desktop; every other button is down or up.
      if (b == 6 || b == 7) {
        if (after != before) event(Kind::PadAxis, b == 6 ? "lefttrigger" : "righttrigger", after);
      } else if ((after > 0.5f) != (before > 0.5f) && kButtons[b]) {
        event(after > 0.5f ? Kind::PadDown : Kind::PadUp, kButtons[b], 0);
      }
    }
    for (int a = 0; a < kPadAxes; ++a) {
      const float before = was[0] != 0 ? was[1 + kPadButtons + a] : 0, after = is[1 + kPadButtons + a];
      if (after != before) event(Kind::PadAxis, kAxes[a], after);
    }
  }
  std::copy(std::begin(now), std::end(now), pads_.begin());
}

bool WebPlatform::tilt(DeviceTilt& out) const {
  float angles[3] = {};
  if (!busgame_web_tilt(angles)) return false;
  out.beta = angles[0];
  out.gamma = angles[1];
  out.screenAngle = angles[2];
  return true;
}

bool WebPlatform::hasTilt() const {
  return busgame_web_has_tilt() != 0;
}

void WebPlatform::vibrate(int milliseconds) {
  busgame_web_vibrate(milliseconds);
}

void WebPlatform::keepVibration(bool on) {
  // The first frame's value came from the storage itself (describeDevice): only a change is kept.
  if (keptVibration_ < 0) {
    keptVibration_ = on ? 1 : 0;
    return;
  }
  if ((on ? 1 : 0) == keptVibration_) return;
  keptVibration_ = on ? 1 : 0;
  busgame_web_keep_vibration(keptVibration_);
}

std::vector<PlatformEvent> WebPlatform::poll() {
  held_ = busgame_web_turn_shown() != 0;
  pollPads();
  if (fitCanvas()) {
    PlatformEvent resized;
    resized.kind = Kind::Resized;
    events_.push_back(std::move(resized));
  }
  return std::exchange(events_, {});
}

bool WebPlatform::startAudio(int sampleRate, AudioFill fill, std::string& problem) {
  if (audioStarted_) {
    problem = "sound has started already";
    return false;
  }
  fill_ = std::move(fill);
  static float buffer[4096];
  if (!busgame_web_start_audio(sampleRate, this, buffer, static_cast<int>(std::size(buffer)))) {
    fill_ = nullptr;
    problem = "the browser gives no Web Audio";
    return false;
  }
  audioStarted_ = true;
  return true;
}

void WebPlatform::fillAudio(float* out, int frames) {
  if (fill_) {
    fill_(out, frames);
  } else {
    std::memset(out, 0, 2 * sizeof(float) * static_cast<std::size_t>(frames));
  }
}

bool WebPlatform::openUrl(const std::string& address, std::string& problem) {
  switch (busgame_web_open_url(address.c_str())) {
    case 1:
      return true;
    case 2:
      problem = "the browser blocks a new tab that no tap, click or key of the player's opens";
      return false;
    default:
      problem = "the browser refused to open a new tab (see the console)";
      return false;
  }
}

void WebPlatform::describeDevice(engine::Device& device) {
  device.tilt = busgame_web_has_tilt() != 0;
  device.vibration = busgame_web_can_vibrate() != 0;
  // The switch as the page kept it, once: from then on the game's switch is what stands.
  static bool read = false;
  if (!read) {
    device.vibrationOn = busgame_web_vibration_kept() != 0;
    read = true;
  }
  if (const int mb = busgame_web_device_memory_mb(); mb > 0) device.systemMemoryMB = mb;
  switch (busgame_web_reachability()) {
    case 0:
      device.reachability = engine::Reachability::NotReachable;
      break;
    case 1:
      device.reachability = engine::Reachability::CarrierDataNetwork;
      break;
    default:
      device.reachability = engine::Reachability::LocalAreaNetwork;
      break;
  }
}

}  // namespace window
