#include "window/GameWindow.h"

#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "window/rendering/AdOverlayRenderer.h"
#include "window/rendering/FormOverlayRenderer.h"
#include "window/ui/UiLayout.h"

namespace window {

GameWindow::~GameWindow() {
  if (platform_) platform_->setEventsNow({});
  // The renderer's GL objects go while the platform's context is still there.
  renderer_.reset();
  platform_.reset();
}

std::unique_ptr<GameWindow> GameWindow::open(const PlatformOptions& options, std::string& problem) {
  std::unique_ptr<Platform> platform = openPlatform(options, problem);
  if (!platform) return nullptr;
  return open(std::move(platform), options.audio, problem);
}

std::unique_ptr<GameWindow> GameWindow::open(std::unique_ptr<Platform> platform, bool audio,
                                             std::string& problem) {
  std::unique_ptr<GameWindow> window(new GameWindow);
  window->platform_ = std::move(platform);
  window->renderer_ = Renderer::create(problem);
  if (!window->renderer_) return nullptr;
  if (audio) {
    window->mixer_ = std::make_unique<AudioMixer>();
    AudioMixer* mixer = window->mixer_.get();
    if (!window->platform_->startAudio(
            mixer->sampleRate(), [mixer](float* out, int frames) { mixer->mix(out, frames); },
            window->audioProblem_)) {
      window->mixer_.reset();
    }
  }
  return window;
}

namespace {

// Every active, interactable button of that name, in drawing order.
void findButtons(engine::SceneObject& object, std::string_view name, std::vector<engine::SceneObject*>& out) {
  if (!object.activeInHierarchy() || object.destroyed()) return;
  if (object.name() == name && object.ui && object.ui->kind == engine::UiKind::Button &&
      object.ui->interactable) {
    out.push_back(&object);
  }
  for (const auto& child : object.children()) findButtons(*child, name, out);
}

}  // namespace

void GameWindow::pressEscape(engine::Engine& engine) {
  for (const std::string& name : controls_.layout().escape) {
    std::vector<engine::SceneObject*> found;
    for (engine::SceneObject* root : {&engine.scenes().sceneRoot(), &engine.scenes().keptRoot()}) {
      for (const auto& child : root->children()) findButtons(*child, name, found);
    }
    // The one drawn last is the one on top.
    if (!found.empty()) {
      engine.tap(*found.back());
      return;
    }
  }
}

void GameWindow::refreshControls(engine::Engine& engine) {
  const UiLayout layout = screenLayout();
  // Under a full-screen ad or a form there is nothing to drive with.
  const ControlsMode mode = engine.screenOverlay().fullScreen() || engine.screenOverlay().form
                                ? ControlsMode::Hidden
                                : TouchControls::modeFor(engine.scenes(), engine.run(), controls_.layout(),
                                                         layout.layout(engine.scenes()), layout.screen());
  controls_.update(mode, layout);
}

void GameWindow::letGo(engine::Engine& engine) {
  engine.input().releaseAllKeys();
  controls_.releaseAll();
  controls_.write(engine.input());
  if (std::exchange(pointer_, std::nullopt)) engine.input().releasePointer();
  // Held buttons let go without a tap.
  for (const auto& [finger, path] : std::exchange(pressed_, {})) {
    engine::SceneObject* button = engine.scenes().findObject(path);
    if (button && !button->destroyed()) engine.release(*button);
  }
}

void GameWindow::setBackground(engine::Engine& engine, bool away) {
  if (away == background_) return;
  background_ = away;
  if (away) letGo(engine);
  engine.reportAppPause(away);
}

void GameWindow::openOutsideAddresses(engine::Engine& engine) {
  Platform* platform = platform_.get();
  engine.device().setUrlOpener(
      [platform, life = std::weak_ptr<const bool>(life_)](const std::string& address) -> std::string {
        if (life.expired()) return "the window has closed";
        std::string problem;
        if (platform->openUrl(address, problem)) return "";
        return problem.empty() ? "the platform cannot open it" : problem;
      });
  platform_->setEventsNow([this, &engine] { handleEvents(engine); });
}

bool GameWindow::handleEvents(engine::Engine& engine) {
  if (handling_) return !closed_;
  handling_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{handling_};
  refreshControls(engine);
  const std::vector<PlatformEvent> events = platform_->poll();
  // Held upright the game waits for the phone to turn: what the fingers and keys held goes now, as
  // they would never be heard letting go. The app stays where it is: this is no trip to the
  // background, and its return brings no app-open ad.
  if (platform_->onHold() != onHold_) {
    onHold_ = !onHold_;
    if (onHold_) letGo(engine);
  }
  for (const PlatformEvent& e : events) {
    // While it waits, nothing the player does reaches the game but leaving, going away and letting go.
    if (onHold_ && (e.kind == PlatformEvent::Kind::PointerDown ||
                    e.kind == PlatformEvent::Kind::PointerMove || e.kind == PlatformEvent::Kind::KeyDown)) {
      continue;
    }
    switch (e.kind) {
      case PlatformEvent::Kind::Quit:
        closed_ = true;
        break;
      case PlatformEvent::Kind::PointerDown: {
        // A form lies over everything, and a full-screen ad over the driving controls too.
        const UiLayout layout = screenLayout();
        if (FormOverlayRenderer::tap(engine.screenOverlay(), layout, e.x, e.y)) break;
        if (AdOverlayRenderer::tap(engine.screenOverlay(), layout, e.x, e.y)) break;
        if (controls_.fingerDown(e.pointer, e.x, e.y)) break;
        if (!pointer_) {
          pointer_ = Pointer{e.pointer, e.x, e.y};
          engine.input().pressPointer();
        }
        if (engine::SceneObject* button = UiLayout::buttonAt(layout.layout(engine.scenes()), e.x, e.y)) {
          pressed_[e.pointer] = button->path();
          engine.press(*button);
        }
        break;
      }
      case PlatformEvent::Kind::PointerMove:
        if (controls_.fingerMove(e.pointer, e.x, e.y)) break;
        if (pointer_ && pointer_->finger == e.pointer) {
          // The pointer's axes count a tenth for each pixel of the reference canvas, up positive,
          // so a drag turns things alike on every screen.
          const float perPixel = 0.1f / screenLayout().scale();
          engine.input().movePointer((e.x - pointer_->x) * perPixel, (pointer_->y - e.y) * perPixel);
          pointer_->x = e.x;
          pointer_->y = e.y;
        }
        break;
      case PlatformEvent::Kind::PointerUp: {
        if (controls_.fingerUp(e.pointer, e.x, e.y)) break;
        if (pointer_ && pointer_->finger == e.pointer) {
          pointer_.reset();
          engine.input().releasePointer();
        }
        auto it = pressed_.find(e.pointer);
        if (it == pressed_.end()) break;
        engine::SceneObject* button = engine.scenes().findObject(it->second);
        pressed_.erase(it);
        if (!button || button->destroyed()) break;
        engine.release(*button);
        const UiLayout layout = screenLayout();
        if (UiLayout::buttonAt(layout.layout(engine.scenes()), e.x, e.y) != button) break;
        if (!button->ui->interactable && button->ui->lockedShake) {
          // A locked choice says so on screen; it stays locked and runs nothing.
          refusals_[button->path()] = engine.clock().realTime();
        } else {
          engine.tap(*button);
        }
        break;
      }
      case PlatformEvent::Kind::FocusLost:
        setBackground(engine, true);
        break;
      case PlatformEvent::Kind::FocusGained:
        setBackground(engine, false);
        break;
      case PlatformEvent::Kind::KeyDown:
        engine.input().pressKey(e.key);
        if (e.key != "escape") break;
        // The form's own way back; out of a full-screen ad as its close control does; otherwise the
        // scene's way back.
        if (engine.screenOverlay().form) {
          engine.screenOverlay().formBack = true;
        } else if (const engine::OverlaySurface* ad = engine.screenOverlay().fullScreen()) {
          if (ad->closable) engine.screenOverlay().closeTapped = true;
        } else {
          pressEscape(engine);
        }
        break;
      case PlatformEvent::Kind::KeyUp:
        engine.input().releaseKey(e.key);
        break;
      case PlatformEvent::Kind::Resized:
        break;
    }
  }
  // A tap may have changed what shows (a pause, a boarding); the controls follow before they write.
  refreshControls(engine);
  controls_.write(engine.input());
  return !closed_;
}

UiLayout GameWindow::screenLayout() const {
  return UiLayout(platform_->width(), platform_->height(), platform_->pixelsPerCss());
}

UiExtras GameWindow::extras(engine::Engine& engine, int width, int height, float pixelsPerCss) {
  UiExtras out;
  for (const auto& [finger, path] : pressed_) {
    if (engine::SceneObject* button = engine.scenes().findObject(path)) out.pressed.push_back(button);
  }
  const double now = engine.clock().realTime();
  for (auto it = refusals_.begin(); it != refusals_.end();) {
    engine::SceneObject* button = engine.scenes().findObject(it->first);
    if (!button || button->destroyed() || now - it->second >= UiRenderer::kRefusalSeconds) {
      it = refusals_.erase(it);
      continue;
    }
    out.refused.push_back({button, it->second});
    ++it;
  }
  const UiLayout layout(width, height, pixelsPerCss);
  const ControlsMode mode = TouchControls::modeFor(engine.scenes(), engine.run(), controls_.layout(),
                                                   layout.layout(engine.scenes()), layout.screen());
  out.controls = controls_.looks(mode, layout, engine.input());
  out.seconds = engine.clock().realTime();
  out.ads = &engine.screenOverlay();
  out.pixelsPerCss = pixelsPerCss;
  return out;
}

void GameWindow::show(engine::Engine& engine) {
  // The window is open before a player: the ads on it are being watched.
  engine.screenOverlay().watched = true;
  renderer_->draw(engine.scenes(), platform_->width(), platform_->height(),
                  extras(engine, platform_->width(), platform_->height(), platform_->pixelsPerCss()));
  platform_->present();
  if (mixer_) mixer_->setCues(sceneAudio_.cues(engine));
}

LayoutReport GameWindow::layoutReport(engine::Engine& engine) {
  return renderer_->report(
      engine.scenes(), platform_->width(), platform_->height(),
      extras(engine, platform_->width(), platform_->height(), platform_->pixelsPerCss()));
}

LayoutReport GameWindow::layoutReport(engine::Engine& engine, int width, int height) {
  return renderer_->report(engine.scenes(), width, height, extras(engine, width, height, 1.0f));
}

Image GameWindow::capture(engine::Engine& engine, int width, int height) {
  // A picture of a size of its own has no screen under it: one CSS pixel is one of its pixels.
  return renderer_->capture(engine.scenes(), width, height, extras(engine, width, height, 1.0f));
}

}  // namespace window
