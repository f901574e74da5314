#pragma once

#include <coroutine>
#include <utility>

namespace engine {

class Clock;

// What a StepRoutine waits for between two steps.
struct NextFrame {};
struct WaitGameSeconds {
  double seconds;
};
struct WaitRealSeconds {
  double seconds;
};

// A routine owned by a component that runs one step per frame or after a wait, written as a coroutine:
//   StepRoutine Foo::typeText() { for (...) { ...; co_await WaitGameSeconds{pause}; } }
// The owner starts it with Component::startRoutine; it ends with its last step or with its owner.
class StepRoutine {
 public:
  struct promise_type {
    enum class Wait { None, Frame, GameTime, RealTime };
    const Clock* clock = nullptr;
    Wait wait = Wait::None;
    double until = 0;
    long long frame = 0;  // the frame in which the routine began its wait

    StepRoutine get_return_object() {
      return StepRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitGameSeconds w);
    std::suspend_always await_transform(WaitRealSeconds w);
  };
  using Handle = std::coroutine_handle<promise_type>;

  StepRoutine() = default;
  explicit StepRoutine(Handle h) : handle_(h) {}
  StepRoutine(StepRoutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  StepRoutine& operator=(StepRoutine&& other) noexcept;
  StepRoutine(const StepRoutine&) = delete;
  StepRoutine& operator=(const StepRoutine&) = delete;
  ~StepRoutine();

  bool done() const { return !handle_ || handle_.done(); }
  // Runs the next step if its wait is over; the first step runs whatever the clock says.
  void start(const Clock& clock);
  bool ready(const Clock& clock) const;
  void step();

 private:
  Handle handle_;
};

}  // namespace engine
