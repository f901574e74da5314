#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AddressSet.h"
#include "engine/StepRoutine.h"

namespace engine {

class Clock;
class Component;
class Log;

// DelayedCalls and StepRoutines of all components. Both belong to their component: they end when it
// goes away, and game time (not real time) drives DelayedCalls, so they stand still at time scale 0.
class Scheduler {
 public:
  Scheduler(const Clock& clock, Log& log);
  ~Scheduler();

  void schedule(Component& owner, std::string_view operation, double delay);
  void cancel(const Component& owner, std::string_view operation);
  void cancelAll(const Component& owner);
  bool pending(const Component& owner, std::string_view operation) const;
  std::size_t pendingCount() const { return calls_.size() + arrivals_.size() - cancelled_; }

  void start(Component& owner, StepRoutine routine);
  void stopRoutines(const Component& owner);
  std::size_t routineCount() const;

  // Frame passes: the calls that are due, then one step of every routine whose wait is over.
  void runDueCalls();
  void stepRoutines();

  // Everything of these owners ends now (their scene is going away, or they were destroyed).
  void forget(const AddressSet<Component>& owners);

 private:
  struct Call {
    double due;
    std::uint64_t order;  // calls due together run in the order they were made
    Component* owner;
    std::string operation;
    bool cancelled = false;
  };
  struct Later {
    bool operator()(const std::unique_ptr<Call>& a, const std::unique_ptr<Call>& b) const {
      return a->due != b->due ? a->due > b->due : a->order > b->order;
    }
  };
  struct Routine {
    Component* owner;
    StepRoutine routine;
    bool stopRequested = false;  // stopped from inside its own step: ended once that step returns
  };
  void resume(Routine& r, bool first);
  template <class F>
  void forEachCall(F&& f);

  const Clock& clock_;
  Log& log_;
  std::vector<std::unique_ptr<Call>> calls_;  // a binary heap, soonest first
  // Calls made while the due calls run: pending (they can be asked for and cancelled) but out of the
  // heap, so they are due next frame at the earliest, even with no delay.
  std::vector<std::unique_ptr<Call>> arrivals_;
  bool dispatching_ = false;
  std::size_t cancelled_ = 0;
  std::uint64_t nextOrder_ = 0;
  std::vector<std::unique_ptr<Routine>> routines_;
  std::vector<Routine*> running_;  // routines inside a step now, innermost last
};

}  // namespace engine
