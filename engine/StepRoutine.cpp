#include "engine/StepRoutine.h"

#include <cstdio>
#include <exception>

#include "engine/Clock.h"

namespace engine {

namespace {
// Waits end in the first frame whose clock has reached the target; the margin absorbs the rounding
// of summed 1/60 s frames, so "wait 5 s" ends on frame 300 and not 301.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void StepRoutine::promise_type::unhandled_exception() {
  // Game code reports no errors by exception; one escaping a routine is a bug worth a crash report.
  std::terminate();
}

std::suspend_always StepRoutine::promise_type::await_transform(NextFrame) {
  wait = Wait::Frame;
  frame = clock->frameCount();
  return {};
}

std::suspend_always StepRoutine::promise_type::await_transform(WaitGameSeconds w) {
  wait = Wait::GameTime;
  frame = clock->frameCount();
  until = clock->gameTime() + w.seconds;
  return {};
}

std::suspend_always StepRoutine::promise_type::await_transform(WaitRealSeconds w) {
  wait = Wait::RealTime;
  frame = clock->frameCount();
  until = clock->realTime() + w.seconds;
  return {};
}

StepRoutine& StepRoutine::operator=(StepRoutine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

StepRoutine::~StepRoutine() {
  if (handle_) handle_.destroy();
}

void StepRoutine::start(const Clock& clock) {
  if (!handle_) return;
  handle_.promise().clock = &clock;
  handle_.resume();
}

bool StepRoutine::ready(const Clock& clock) const {
  if (done()) return false;
  const auto& p = handle_.promise();
  // One step per frame at most: a wait that is over at once still ends in the next frame.
  if (p.wait != promise_type::Wait::None && clock.frameCount() <= p.frame) return false;
  switch (p.wait) {
    case promise_type::Wait::None:
    case promise_type::Wait::Frame:
      return true;
    case promise_type::Wait::GameTime:
      return clock.gameTime() + kTimeEpsilon >= p.until;
    case promise_type::Wait::RealTime:
      return clock.realTime() + kTimeEpsilon >= p.until;
  }
  return false;
}

void StepRoutine::step() {
  if (done()) return;
  handle_.promise().wait = promise_type::Wait::None;
  handle_.resume();
}

}  // namespace engine
