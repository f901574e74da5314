/*
 * Steps the host one frame at a time and reports whether the run goes on. Both entry points end in
 * run; windowFrame wraps it with input, a clamped real-time step and drawing.
 */
#include "host/FrameLoop.h"

#include <algorithm>

#include "engine/Engine.h"
#include "host/GameHost.h"
#include "window/GameWindow.h"

namespace host {

FrameLoop::FrameLoop(GameHost& host, window::GameWindow* window)
    : host_(host), window_(window), last_(std::chrono::steady_clock::now()) {}

FrameLoop::Outcome FrameLoop::headlessFrame() {
  return run(engine::Clock::kHeadlessFrame);
}

FrameLoop::Outcome FrameLoop::windowFrame() {
  engine::Engine& engine = host_.engine();
  if (!window_->handleEvents(engine)) return Outcome::Closed;
  const auto now = std::chrono::steady_clock::now();
  if (window_->onHold()) {
    // Moving the mark during a hold keeps the held time out of the next step.
    last_ = now;
    return Outcome::Held;
  }
  // After a stall of 0.25 s the game steps 0.1 s and the rest is dropped.
  const double delta = std::min(std::chrono::duration<double>(now - last_).count(), kLongestFrame);
  last_ = now;
  const Outcome outcome = run(delta);
  if (outcome == Outcome::Running) window_->show(engine);
  return outcome;
}

FrameLoop::Outcome FrameLoop::run(double delta) {
  host_.runFrame(delta);
  ++frames_;
  engine::Engine& engine = host_.engine();
  if (engine.failed()) return Outcome::Failed;
  if (engine.device().quitRequested()) return Outcome::Quit;
  return Outcome::Running;
}

}  // namespace host
