#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace sdk::crash {

// Runs a piece of work on some worker thread of the task system.
using Executor = std::function<void(std::function<void()>)>;

// The result of an asynchronous SDK operation. Continuations run on the executor's worker thread once
// the task has ended, never on the thread that attached them.
template <class T>
class Task {
  struct State {
    explicit State(Executor e) : executor(std::move(e)) {}
    Executor executor;
    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    std::optional<T> result;  // set once, then only read
    std::vector<std::function<void(const T&)>> continuations;
  };

 public:
  using Continuation = std::function<void(const T& result)>;

  // The producer's end: the SDK keeps it and ends the task.
  class Source {
   public:
    explicit Source(Executor executor) : state_(std::make_shared<State>(std::move(executor))) {}

    Task task() const { return Task(state_); }

    // Ends the task; a second call is ignored (a task ends once).
    void complete(T value) const {
      std::vector<Continuation> waiting;
      {
        std::lock_guard lock(state_->mutex);
        if (state_->result) return;
        state_->result = std::move(value);
        waiting.swap(state_->continuations);
      }
      state_->ended.notify_all();
      for (auto& continuation : waiting) schedule(state_, std::move(continuation));
    }

   private:
    std::shared_ptr<State> state_;
  };

  bool isCompleted() const {
    std::lock_guard lock(state_->mutex);
    return state_->result.has_value();
  }

  // Blocks until the task has ended.
  T wait() const {
    std::unique_lock lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->result.has_value(); });
    return *state_->result;
  }

  void continueWith(Continuation continuation) const {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->result) {
        state_->continuations.push_back(std::move(continuation));
        return;
      }
    }
    schedule(state_, std::move(continuation));
  }

 private:
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

  static void schedule(const std::shared_ptr<State>& state, Continuation continuation) {
    state->executor([state, continuation = std::move(continuation)] { continuation(*state->result); });
  }

  std::shared_ptr<State> state_;
};

}  // namespace sdk::crash
