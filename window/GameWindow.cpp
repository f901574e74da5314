#include "window/GameWindow.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "window/UiLayout.h"

namespace window {

GameWindow::~GameWindow() {
  // The renderer's GL objects go while the platform's context is still there.
  renderer_.reset();
  platform_.reset();
}

std::unique_ptr<GameWindow> GameWindow::open(const PlatformOptions& options, std::string& problem) {
  std::unique_ptr<Platform> platform = openSdlPlatform(options, problem);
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

engine::SceneObject* findActive(engine::SceneObject& object, std::string_view name) {
  if (!object.activeInHierarchy() || object.destroyed()) return nullptr;
  if (object.name() == name) return &object;
  for (const auto& child : object.children()) {
    if (engine::SceneObject* found = findActive(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void GameWindow::pressPause(engine::Engine& engine) {
  for (const auto& child : engine.scenes().sceneRoot().children()) {
    engine::SceneObject* pause = findActive(*child, "Pause");
    if (pause && pause->ui && pause->ui->kind == engine::UiKind::Button) {
      engine.tap(*pause);
      return;
    }
  }
}

bool GameWindow::handleEvents(engine::Engine& engine) {
  bool open = true;
  for (const PlatformEvent& e : platform_->poll()) {
    switch (e.kind) {
      case PlatformEvent::Kind::Quit:
        open = false;
        break;
      case PlatformEvent::Kind::PointerDown: {
        const UiLayout layout(platform_->width(), platform_->height());
        if (AdOverlayRenderer::tap(engine.adOverlay(), layout, e.x, e.y)) break;
        if (engine::SceneObject* button = UiLayout::buttonAt(layout.layout(engine.scenes()), e.x, e.y)) {
          pressed_[e.pointer] = button->path();
          engine.press(*button);
        }
        break;
      }
      case PlatformEvent::Kind::PointerUp: {
        auto it = pressed_.find(e.pointer);
        if (it == pressed_.end()) break;
        engine::SceneObject* button = engine.scenes().findObject(it->second);
        pressed_.erase(it);
        if (!button || button->destroyed()) break;
        engine.release(*button);
        const UiLayout layout(platform_->width(), platform_->height());
        if (UiLayout::buttonAt(layout.layout(engine.scenes()), e.x, e.y) == button) engine.tap(*button);
        break;
      }
      case PlatformEvent::Kind::FocusLost:
        // Keys let go while away are never heard coming up.
        engine.input().releaseAllKeys();
        engine.reportAppPause(true);
        break;
      case PlatformEvent::Kind::KeyDown:
        engine.input().pressKey(e.key);
        if (e.key != "escape") break;
        // Back out of a full-screen ad as its close control does; otherwise pause.
        if (const engine::AdSurface* ad = engine.adOverlay().fullScreen()) {
          if (ad->closable) engine.adOverlay().closeTapped = true;
        } else {
          pressPause(engine);
        }
        break;
      case PlatformEvent::Kind::KeyUp:
        engine.input().releaseKey(e.key);
        break;
      case PlatformEvent::Kind::FocusGained:
        engine.reportAppPause(false);
        break;
      case PlatformEvent::Kind::PointerMove:
      case PlatformEvent::Kind::Resized:
        break;
    }
  }
  return open;
}

void GameWindow::show(engine::Engine& engine) {
  // The window is open before a player: the ads on it are being watched.
  engine.adOverlay().watched = true;
  renderer_->draw(engine.scenes(), platform_->width(), platform_->height(), &engine.adOverlay());
  platform_->present();
  if (mixer_) mixer_->setCues(sceneAudio_.cues(engine));
}

Image GameWindow::capture(engine::Engine& engine, int width, int height) {
  return renderer_->capture(engine.scenes(), width, height, &engine.adOverlay());
}

}  // namespace window
