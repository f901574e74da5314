// busgame in a browser: the game of apps/busgame on the page's canvas, one frame per animation frame
// of the browser. The scenes, settings and font come packed with the page (busgame.data) under
// /assets and the font's desktop path; the save lives in /data, which the page keeps in IndexedDB
// (web/pre.js) and writes back after every frame that changed it.

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Engine.h"
#include "engine/ProgressStore.h"
#include "engine/Route.h"
#include "engine/RouteLookup.h"
#include "engine/SceneDataError.h"
#include "engine/SceneObject.h"
#include "host/FrameLoop.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "host/WindowModule.h"
#include "window/GameWindow.h"
#include "window/platform/WebPlatform.h"
#include "window/rendering/AdOverlayRenderer.h"
#include "window/rendering/FormOverlayRenderer.h"
#include "window/ui/UiLayout.h"

// The page's side (web/pre.js).
// clang-format off
EM_JS(int, busgame_web_save_state, (), {
  return Module['busgameSave'].state();
});
EM_JS(void, busgame_web_after_frame, (const char* scene, double workMs), {
  Module['busgameSave'].afterFrame();
  Module['busgameFrame'](UTF8ToString(scene), workMs);
});
EM_JS(void, busgame_web_stopped, (const char* text), {
  Module['busgameStopped'](UTF8ToString(text));
});
// clang-format on

namespace {

// What busgame_web_save_state says of the save when the game is open in another tab or window of this
// browser (0: the save is this page's).
constexpr int kSaveBusy = 1;

struct Game {
  std::unique_ptr<host::GameHost> host;
  window::GameWindow* window = nullptr;  // the window module's
  std::unique_ptr<host::FrameLoop> loop;
};

Game* game = nullptr;

void stop(const std::string& text) {
  emscripten_cancel_main_loop();
  // A touch after the end reaches nothing of the game either.
  if (game && game->window) game->window->platform().setEventsNow({});
  std::fprintf(stderr, "busgame: %s\n", text.c_str());
  busgame_web_stopped(text.c_str());
}

// The frame apps/busgame runs in its window, with the device as the browser describes it now.
void frame() {
  engine::Engine& engine = game->host->engine();
  const double now = emscripten_get_now();
  window::WebPlatform::describeDevice(engine.device());
  switch (game->loop->windowFrame()) {
    case host::FrameLoop::Outcome::Running:
      busgame_web_after_frame(engine.scenes().activeSceneName().c_str(), emscripten_get_now() - now);
      return;
    case host::FrameLoop::Outcome::Held:
      // The page asks for the phone to be turned: no frame ran, so there is no frame to count.
      return;
    case host::FrameLoop::Outcome::Failed:
      stop("the game stopped: a scene could not be loaded (see the console)");
      return;
    case host::FrameLoop::Outcome::Quit:
    case host::FrameLoop::Outcome::Closed:
      stop("the game has ended; reload the page to play again");
      return;
  }
}

}  // namespace

// For the browser tests and the console (through Module.ccall). A value of the save as the game
// holds it:
extern "C" EMSCRIPTEN_KEEPALIVE int busgame_web_read_progress(const char* key) {
  return game ? game->host->engine().store().read(key) : 0;
}

// For the browser figures: a value of the save written as the game writes it (a level unlocked, so the
// figures can time the busiest one).
extern "C" EMSCRIPTEN_KEEPALIVE void busgame_web_write_progress(const char* key, int value) {
  if (game) game->host->engine().store().write(key, value);
}

// Where an active UI element (by its path, "Canvas/ProfilePanel/Start"), a driving control ("gas",
// "brake", "left", "right", "wheel", "joystick"), a full-screen ad's close control ("ad-close") or the
// consent form and its controls (below) is on
// the canvas this frame, as "x y width height" in the canvas's pixels; "" when it is not there. The
// tests touch what a player would see there.
extern "C" EMSCRIPTEN_KEEPALIVE const char* busgame_web_find(const char* name) {
  static std::string found;
  found.clear();
  if (!game || !game->window) return found.c_str();
  engine::Engine& engine = game->host->engine();
  const window::UiLayout layout(game->window->platform().width(), game->window->platform().height());
  const auto text = [](const window::ScreenRect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
  };
  static constexpr std::pair<std::string_view, window::Control> kControls[] = {
      {"gas", window::Control::Gas},     {"brake", window::Control::Brake},
      {"left", window::Control::Left},   {"right", window::Control::Right},
      {"wheel", window::Control::Wheel}, {"joystick", window::Control::Joystick},
  };
  // "at:PATH": where that object is in the world, "x y z heading" in metres and degrees (its
  // parents' places and turns taken in), so a test can walk the driver to the bus and steer the bus
  // toward the guide's arrow; "" while the object is inactive.
  if (std::string_view(name).starts_with("at:")) {
    engine::SceneObject* object = engine.scenes().findObject(std::string_view(name).substr(3));
    if (!object || !object->activeInHierarchy()) return found.c_str();
    const engine::Vec3 p = object->worldPosition();
    found = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " " +
            std::to_string(engine::headingOf(object->worldRotation()));
    return found.c_str();
  }
  // "road:METRES": the centreline of the level being played that many metres along the road past the
  // point nearest the bus, "x y z"; "" outside a level. A test steers toward it as a driver keeps to
  // the road round a town's corners, which the guide's arrow, further ahead, cuts through the houses.
  if (std::string_view(name).starts_with("road:")) {
    const engine::SceneObject* holder = engine::activeRouteObject(engine.scenes());
    const engine::SceneObject* bus = engine.scenes().findObject("Bus");
    if (!holder || !bus) return found.c_str();
    const engine::Route& route = *holder->route;
    const float ahead = std::strtof(name + 5, nullptr);
    const engine::Vec3 p = route.at(route.distanceOf(bus->worldPosition()) + ahead).centre;
    found = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
    return found.c_str();
  }
  // "form", "form:title", "form:text" or "form:TEXT" of one of its buttons or switches: where the
  // consent form, its parts and controls are, with their texts' size in the canvas's pixels after the
  // four numbers ("form:state": the size of a switch's "On" or "Off"), so a test can tap them and
  // check that they are big enough.
  if (std::string_view(name).starts_with("form")) {
    const std::optional<engine::OverlayForm>& form = engine.screenOverlay().form;
    if (!form) return found.c_str();
    const window::FormOverlayRenderer::Placed placed = window::FormOverlayRenderer::place(*form, layout);
    const std::string_view part = std::string_view(name).substr(4);
    const auto sized = [&](const window::ScreenRect& r, float px) {
      found = text(r) + " " + std::to_string(px);
    };
    if (part.empty()) {
      found = text(placed.card);
    } else if (part == ":title") {
      sized(placed.title, placed.titlePx);
    } else if (part == ":text") {
      sized(placed.text, placed.textPx);
    } else if (part == ":state") {
      sized(placed.card, placed.statePx);
    } else {
      for (std::size_t i = 0; i < form->controls.size(); ++i) {
        const bool toggle = form->controls[i].kind == engine::OverlayForm::Control::Kind::Switch;
        if (":" + form->controls[i].text == part)
          sized(placed.controls[i], toggle ? placed.textPx : placed.controlPx);
      }
    }
    return found.c_str();
  }
  // "driving": the driving controls the physics reads, "wheel horizontal vertical" (the wheel's value
  // -1..1 and the engine's two axes), whatever feeds them: fingers, keys, a controller or the tilt.
  if (std::string_view(name) == "driving") {
    const engine::Input& input = engine.input();
    found = std::to_string(input.driving().wheel) + " " + std::to_string(input.axis("Horizontal")) + " " +
            std::to_string(input.axis("Vertical"));
    return found.c_str();
  }
  if (std::string_view(name) == "ad-close") {
    const engine::OverlaySurface* ad = engine.screenOverlay().fullScreen();
    if (ad && ad->closable) found = text(window::AdOverlayRenderer::closeControl(layout));
    return found.c_str();
  }
  for (const auto& [controlName, control] : kControls) {
    if (controlName != name) continue;
    const window::TouchControls& controls = game->window->controls();
    for (const window::ControlLook& look : controls.place(controls.mode(), layout)) {
      if (look.control == control) found = text(look.rect);
    }
    return found.c_str();
  }
  for (const window::PlacedUi& placed : layout.layout(engine.scenes())) {
    if (placed.object->path() == name) found = text(placed.rect);
  }
  return found.c_str();
}

// What the frame puts where on the page, for the browser tests: every UI element that shows, the driving
// controls and the ads, in CSS pixels, with what a finger can use and each text's drawn size, as JSON
// (window::LayoutReport); "" before the window is open.
extern "C" EMSCRIPTEN_KEEPALIVE const char* busgame_web_layout() {
  static std::string report;
  report.clear();
  if (game && game->window) report = game->window->layoutReport(game->host->engine()).toJson().dump();
  return report.c_str();
}

// The text a UI element (by its path) shows now, markup and all; "" when there is no such element. The
// tests read what the completion says as a player reads it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* busgame_web_text(const char* path) {
  static std::string found;
  found.clear();
  if (!game) return found.c_str();
  const engine::SceneObject* object = game->host->engine().scenes().findObject(path);
  if (object && object->ui && !object->destroyed()) found = object->ui->text;
  return found.c_str();
}

// The button with the key or controller focus, by its path, while the focus shows; "" otherwise. The
// tests move it by keys and a controller as a player would.
extern "C" EMSCRIPTEN_KEEPALIVE const char* busgame_web_focus() {
  static std::string found;
  found.clear();
  if (game && game->host->engine().focus().shown) found = game->host->engine().focus().current();
  return found.c_str();
}

int main() {
  // A second tab on the same save would replay and rewrite it without seeing the first one's frames,
  // as a second game on one data folder would: it says so and touches nothing.
  if (busgame_web_save_state() == kSaveBusy) {
    stop("the game is already open in another tab or window; play it there, or close it and reload");
    return 0;
  }
  host::GameHostSettings settings = host::GameHostSettings::forGame();
  settings.assets = "/assets";
  settings.dataDir = "/data";
  try {
    game = new Game;
    game->host = std::make_unique<host::GameHost>(std::move(settings), host::gameModules());
    window::WebPlatform::describeDevice(game->host->engine().device());
    // GameHost::start's steps but the check of every scene file: parsing the route scenes' road data
    // up front is the longest part of the page's start, so each scene is checked as it loads (a bad one
    // stops the game there, with its file, place and reason in the console). The files are the ones the
    // desktop build checks at its start and its tests check whole.
    game->host->loadFieldSettings();
    game->host->configureModules();
    game->host->boot();
    host::WindowModule& windows = *game->host->module<host::WindowModule>();
    std::string problem;
    if (!windows.open(host::WindowModule::Kind::Screen, problem)) {
      stop("no picture: " + problem);
      return 0;
    }
    game->window = windows.window();
    if (!game->window->audioProblem().empty()) {
      std::printf("busgame: no sound (%s); playing on silent\n", game->window->audioProblem().c_str());
    }
  } catch (const engine::SceneDataError& e) {
    stop(e.what());
    return 0;
  } catch (const std::exception& e) {
    stop(e.what());
    return 0;
  }
  game->loop = std::make_unique<host::FrameLoop>(*game->host, game->window);
  // The browser's animation frames pace the game; main returns and the page keeps it running.
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}
