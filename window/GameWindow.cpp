#include "window/GameWindow.h"

#include <algorithm>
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
#ifdef __EMSCRIPTEN__
    // The page's threads are a few made before the game starts, kept for the SDKs and the loader.
    constexpr AudioMixer::Making kMaking = AudioMixer::Making::Now;
#else
    // The clips take a good part of a tenth of a second to make: not before the first frame.
    constexpr AudioMixer::Making kMaking = AudioMixer::Making::Aside;
#endif
    window->mixer_ = std::make_unique<AudioMixer>(AudioMixer::kSampleRate, kMaking);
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

// The first name of `names` with an active, interactable button: the one of them drawn last, on top.
engine::SceneObject* firstButton(engine::Engine& engine, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::vector<engine::SceneObject*> found;
    for (engine::SceneObject* root : {&engine.scenes().sceneRoot(), &engine.scenes().keptRoot()}) {
      for (const auto& child : root->children()) findButtons(*child, name, found);
    }
    if (!found.empty()) return found.back();
  }
  return nullptr;
}

// The consent form's controls as the focus names them: this, then the control's index.
constexpr std::string_view kFormControl = "form:";

bool within(const engine::SceneObject* object, const engine::SceneObject* top) {
  for (; object; object = object->parent()) {
    if (object == top) return true;
  }
  return false;
}

// The buttons the focus can be on: active and interactable, their middle on the screen, and neither a
// finger's way to them barred (UiLayout::buttonAt) nor a panel that shows drawn over them (a pause or
// a notice lying over a screen whose buttons a finger could still reach through it).
std::vector<engine::UiFocus::Target> focusTargets(const std::vector<PlacedUi>& placed,
                                                  const ScreenRect& screen,
                                                  const std::vector<std::string>& waysBack) {
  std::vector<engine::UiFocus::Target> out;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const PlacedUi& p = placed[i];
    if (p.ui->kind != engine::UiKind::Button || !p.ui->interactable) continue;
    const float x = p.rect.x + p.rect.width / 2, y = p.rect.y + p.rect.height / 2;
    if (!screen.contains(x, y) || UiLayout::buttonAt(placed, x, y) != p.object) continue;
    bool covered = false;
    for (std::size_t j = i + 1; j < placed.size() && !covered; ++j) {
      const PlacedUi& q = placed[j];
      covered = q.ui->kind == engine::UiKind::Panel && q.ui->color.a >= 0.05f && q.rect.contains(x, y) &&
                !within(q.object, p.object);
    }
    if (covered) continue;
    engine::UiFocus::Target t;
    t.path = p.object->path();
    for (const engine::SceneObject* up = p.object->parent(); up; up = up->parent()) {
      if (up->ui && up->ui->kind == engine::UiKind::Panel) {
        t.panel = up->path();
        break;
      }
    }
    t.rect = {p.rect.x, p.rect.y, p.rect.width, p.rect.height};
    t.wayBack = std::find(waysBack.begin(), waysBack.end(), p.object->name()) != waysBack.end();
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace

void GameWindow::pressEscape(engine::Engine& engine) {
  if (engine::SceneObject* button = firstButton(engine, controls_.layout().escape)) engine.tap(*button);
}

void GameWindow::goBack(engine::Engine& engine) {
  if (engine.screenOverlay().form) {
    engine.screenOverlay().formBack = true;
  } else if (const engine::OverlaySurface* ad = engine.screenOverlay().fullScreen()) {
    if (ad->closable) engine.screenOverlay().closeTapped = true;
  } else {
    pressEscape(engine);
  }
}

ControlsMode GameWindow::calledMode(engine::Engine& engine, const UiLayout& layout) const {
  // Under a full-screen ad or a form there is nothing to drive with.
  if (engine.screenOverlay().fullScreen() || engine.screenOverlay().form) return ControlsMode::Hidden;
  return TouchControls::modeFor(engine.scenes(), engine.run(), controls_.layout(),
                                layout.layout(engine.scenes()), layout.screen());
}

ControlsMode GameWindow::shownMode(engine::Engine& engine, const UiLayout& layout) const {
  return padDriving_ ? ControlsMode::Hidden : calledMode(engine, layout);
}

bool GameWindow::focusDrawn(engine::Engine& engine) const {
  const engine::UiFocus& focus = engine.focus();
  return focus.shown && !focus.current().empty() && (called_ == ControlsMode::Hidden || tabbed_);
}

void GameWindow::navigate(engine::Engine& engine, bool tab,
                          const std::function<void(engine::UiFocus&)>& how) {
  // The first press only shows where the focus is (the main action): nothing moves unseen.
  const bool drawn = focusDrawn(engine);
  engine.focus().shown = true;
  if (tab && called_ != ControlsMode::Hidden) tabbed_ = true;
  if (drawn) how(engine.focus());
}

void GameWindow::pressFocus(engine::Engine& engine) {
  engine.focus().shown = true;
  const std::string& current = engine.focus().current();
  if (current.starts_with(kFormControl)) {
    // The first press of a frame counts, as the first tap does.
    if (engine.screenOverlay().form && !engine.screenOverlay().formTapped)
      engine.screenOverlay().formTapped = std::stoul(current.substr(std::string_view(kFormControl).size()));
    return;
  }
  engine::SceneObject* button = engine.scenes().findObject(engine.focus().current());
  if (button && !button->destroyed()) engine.tap(*button);
}

void GameWindow::padButton(engine::Engine& engine, const PlatformEvent& e) {
  const ControlsLayout& layout = controls_.layout();
  if (e.kind == PlatformEvent::Kind::PadUp) {
    auto it = padPressed_.find(e.key);
    if (it == padPressed_.end()) return;
    engine::SceneObject* button = engine.scenes().findObject(it->second);
    padPressed_.erase(it);
    if (button && !button->destroyed()) {
      engine.release(*button);
      engine.tap(*button);
    }
    return;
  }
  // Someone plays with a controller: the focus shows where it goes, and the on-screen driving controls
  // give way while it drives.
  engine.focus().shown = true;
  if (called_ != ControlsMode::Hidden) padDriving_ = true;
  using Direction = engine::UiFocus::Direction;
  static const std::pair<std::string_view, Direction> kDirections[] = {{"dpleft", Direction::Left},
                                                                       {"dpright", Direction::Right},
                                                                       {"dpup", Direction::Up},
                                                                       {"dpdown", Direction::Down}};
  for (const auto& [name, direction] : kDirections) {
    // Where the d-pad drives it moves no focus.
    if (e.key == name && called_ == ControlsMode::Hidden) {
      const Direction way = direction;
      navigate(engine, false, [way](engine::UiFocus& f) { f.move(way); });
      return;
    }
  }
  if (e.key == "leftshoulder" || e.key == "rightshoulder") {
    const bool backwards = e.key == "leftshoulder";
    navigate(engine, true, [backwards](engine::UiFocus& f) { f.step(backwards); });
    return;
  }
  if (e.key == "b") {
    goBack(engine);
    return;
  }
  if (e.key == "a" && focusDrawn(engine)) {
    pressFocus(engine);
    return;
  }
  if (e.key == "a" && called_ == ControlsMode::Hidden) {
    engine.focus().shown = true;
    pressFocus(engine);
    return;
  }
  const std::vector<std::string>* names = e.key == "a"   ? &layout.padA
                                          : e.key == "x" ? &layout.padX
                                          : e.key == "y" ? &layout.padY
                                                         : nullptr;
  if (!names || padPressed_.contains(e.key)) return;
  if (engine::SceneObject* button = firstButton(engine, *names)) {
    padPressed_[e.key] = button->path();
    engine.press(*button);
  }
}

void GameWindow::refreshControls(engine::Engine& engine) {
  const UiLayout layout = screenLayout();
  const ControlsMode called = calledMode(engine, layout);
  if (called != called_) {
    // A screen of its own: Tab brings the focus onto it afresh, and the tilt is taken straight again
    // as the wheel comes back (a level's start, a boarding, a return from the pause).
    tabbed_ = false;
    if (called == ControlsMode::Wheel) tilt_.forget();
    if (called == ControlsMode::Hidden) padDriving_ = false;
    called_ = called;
  }
  controls_.update(padDriving_ ? ControlsMode::Hidden : called, layout);
  // A form lies over everything: its controls are the focus's then; under a full-screen ad, nothing is.
  std::vector<engine::UiFocus::Target> targets;
  if (const std::optional<engine::OverlayForm>& form = engine.screenOverlay().form) {
    const FormOverlayRenderer::Placed placed = FormOverlayRenderer::place(*form, layout);
    for (std::size_t i = 0; i < placed.controls.size(); ++i) {
      const ScreenRect& r = placed.controls[i];
      targets.push_back(
          {std::string(kFormControl) + std::to_string(i), "form", {r.x, r.y, r.width, r.height}});
    }
  } else if (!engine.screenOverlay().fullScreen()) {
    targets = focusTargets(layout.layout(engine.scenes()), layout.screen(), controls_.layout().focusSkips);
  }
  engine.focus().offer(std::move(targets));
}

void GameWindow::letGo(engine::Engine& engine) {
  engine.input().releaseAllKeys();
  pad_.releaseAll();
  engine.input().setPadAxes(0, 0);
  for (const auto& [name, path] : std::exchange(padPressed_, {})) {
    engine::SceneObject* button = engine.scenes().findObject(path);
    if (button && !button->destroyed()) engine.release(*button);
  }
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
                    e.kind == PlatformEvent::Kind::PointerMove || e.kind == PlatformEvent::Kind::KeyDown ||
                    e.kind == PlatformEvent::Kind::PadDown || e.kind == PlatformEvent::Kind::PadAxis)) {
      continue;
    }
    switch (e.kind) {
      case PlatformEvent::Kind::Quit:
        closed_ = true;
        break;
      case PlatformEvent::Kind::PointerDown: {
        // A finger or the mouse: the focus goes out of sight, and the driving controls come back
        // from under a controller's drive in time to take this very finger.
        engine.focus().shown = false;
        if (std::exchange(padDriving_, false)) refreshControls(engine);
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
      case PlatformEvent::Kind::KeyDown: {
        engine.input().pressKey(e.key);
        using Direction = engine::UiFocus::Direction;
        static const std::pair<std::string_view, Direction> kArrows[] = {{"left", Direction::Left},
                                                                         {"right", Direction::Right},
                                                                         {"up", Direction::Up},
                                                                         {"down", Direction::Down}};
        if (e.key == "escape") {
          // The form's own way back; out of a full-screen ad as its close control does; otherwise the
          // scene's way back.
          goBack(engine);
        } else if (e.key == "tab") {
          const engine::Input& keys = engine.input();
          const bool backwards =
              keys.keyHeld("left shift") || keys.keyHeld("right shift") || keys.keyHeld("shift");
          navigate(engine, true, [backwards](engine::UiFocus& f) { f.step(backwards); });
        } else if (e.key == "return" || e.key == "keypad enter" || e.key == "space") {
          if (focusDrawn(engine) || called_ == ControlsMode::Hidden) pressFocus(engine);
        } else if (called_ == ControlsMode::Hidden) {
          // The arrows steer and walk where there are driving controls; elsewhere they move the focus.
          for (const auto& [name, direction] : kArrows) {
            const Direction way = direction;
            if (e.key == name) navigate(engine, false, [way](engine::UiFocus& f) { f.move(way); });
          }
        }
        break;
      }
      case PlatformEvent::Kind::KeyUp:
        engine.input().releaseKey(e.key);
        break;
      case PlatformEvent::Kind::Resized:
        break;
      case PlatformEvent::Kind::PadDown:
      case PlatformEvent::Kind::PadUp:
        pad_.handle(e);
        padButton(engine, e);
        break;
      case PlatformEvent::Kind::PadAxis:
        pad_.handle(e);
        if (called_ != ControlsMode::Hidden && pad_.moved(controls_.layout().padDeadZone)) padDriving_ = true;
        break;
      case PlatformEvent::Kind::PadRemoved:
        pad_.handle(e);
        break;
    }
  }
  // A tap may have changed what shows (a pause, a boarding); the controls follow before they write.
  refreshControls(engine);
  controls_.write(engine.input());
  DeviceTilt held;
  if (called_ == ControlsMode::Wheel && engine.run().tiltSteering && platform_->tilt(held)) {
    // The phone's tilt turns the wheel instead of a finger.
    engine.input().driving().wheel =
        tilt_.wheel(held, controls_.layout().tiltDeadZone, controls_.layout().tiltFullLock);
  }
  const PadInput::Axes axes = pad_.axes(called_, controls_.layout().padDeadZone);
  engine.input().setPadAxes(axes.horizontal, axes.vertical);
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
  out.controls = controls_.looks(shownMode(engine, layout), layout, engine.input());
  if (focusDrawn(engine)) {
    const std::string& current = engine.focus().current();
    if (current.starts_with(kFormControl)) {
      out.formFocus = std::stoi(current.substr(std::string_view(kFormControl).size()));
    } else {
      out.focused = engine.scenes().findObject(current);
    }
  }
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
  if (mixer_) {
    // The world is heard from where it was just drawn from.
    const ViewPoint& view = renderer_->world().lastView();
    const Listener listener{{view.eye.x, view.eye.y, view.eye.z},
                            {view.forward.x, view.forward.y, view.forward.z},
                            {view.up.x, view.up.y, view.up.z}};
    mixer_->setCues(sceneAudio_.cues(engine, listener));
  }
  const engine::Device& device = engine.device();
  for (int milliseconds : haptics_.cues(engine)) {
    if (device.vibration && device.vibrationOn) platform_->vibrate(milliseconds);
  }
  platform_->keepVibration(device.vibrationOn);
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
