/*
 * Keeps the delayed calls and coroutine routines of components and moves them on in two passes. A
 * call goes into the heap `calls_`, or into `arrivals_` while runDueCalls is dispatching, and is
 * popped once game time reaches its due moment. Cancelling only marks a call, so `cancelled_` has
 * to match the marked entries still stored for pendingCount to be right. A routine takes its first
 * step in start and later ones in stepRoutines; `running_` holds those inside a step, so that
 * stopping one does not destroy a coroutine while it executes.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/ClassRegistry.h"
#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Log.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // see StepRoutine.cpp: summed frames round both ways
}

Scheduler::Scheduler(const Clock& clock, Log& log) : clock_(clock), log_(log) {}
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Component& owner, std::string_view operation, double delay) {
  const OperationInfo* op = owner.classInfo().operation(operation);
  if (!op || op->arg != OpArg::None) {
    log_.error(owner.className() + ": no operation \"" + std::string(operation) +
               "\" without argument to call later");
    return;
  }
  // A negative delay counts as none: at game time 10, delays of -2 and 0 are both due at 10, and
  // `nextOrder_` settles which runs first.
  auto call = std::make_unique<Call>(
      Call{clock_.gameTime() + std::max(0.0, delay), nextOrder_++, &owner, std::string(operation)});
  if (dispatching_) {
    arrivals_.push_back(std::move(call));
    return;
  }
  calls_.push_back(std::move(call));
  std::push_heap(calls_.begin(), calls_.end(), Later{});
}

template <class F>
void Scheduler::forEachCall(F&& f) {
  for (const auto& call : calls_) f(*call);
  for (const auto& call : arrivals_) f(*call);
}

void Scheduler::cancel(const Component& owner, std::string_view operation) {
  forEachCall([&](Call& call) {
    // Passing over calls already marked keeps a second cancel from counting one entry twice, which
    // would make pendingCount too low.
    if (!call.cancelled && call.owner == &owner && call.operation == operation) {
      call.cancelled = true;
      ++cancelled_;
    }
  });
}

void Scheduler::cancelAll(const Component& owner) {
  forEachCall([&](Call& call) {
    if (!call.cancelled && call.owner == &owner) {
      call.cancelled = true;
      ++cancelled_;
    }
  });
}

bool Scheduler::pending(const Component& owner, std::string_view operation) const {
  const auto matches = [&](const auto& call) {
    return !call->cancelled && call->owner == &owner && call->operation == operation;
  };
  return std::any_of(calls_.begin(), calls_.end(), matches) ||
         std::any_of(arrivals_.begin(), arrivals_.end(), matches);
}

void Scheduler::runDueCalls() {
  const double now = clock_.gameTime() + kTimeEpsilon;
  dispatching_ = true;
  // The front is the soonest call, so the loop may stop at the first that is not due. A call due
  // at 5.0 runs at game time 4.9999995, as `now` is then 5.0000005.
  while (!calls_.empty() && calls_.front()->due <= now) {
    std::pop_heap(calls_.begin(), calls_.end(), Later{});
    // Taken out before it runs, so pending and cancel no longer see it, while this pointer keeps
    // its operation string alive through runOperation.
    std::unique_ptr<Call> call = std::move(calls_.back());
    calls_.pop_back();
    if (call->cancelled) {
      --cancelled_;
      continue;
    }
    if (!call->owner->alive()) continue;
    call->owner->runOperation(call->operation);
  }
  dispatching_ = false;
  for (auto& call : arrivals_) {
    calls_.push_back(std::move(call));
    std::push_heap(calls_.begin(), calls_.end(), Later{});
  }
  arrivals_.clear();
}

void Scheduler::start(Component& owner, StepRoutine routine) {
  auto entry = std::make_unique<Routine>(Routine{&owner, std::move(routine)});
  // This address holds even if the first step starts another routine and `routines_` grows: the
  // vector moves the owning pointers, not the entries.
  Routine* raw = entry.get();
  routines_.push_back(std::move(entry));
  // The first step runs at once, inside the caller's frame moment.
  resume(*raw, true);
}

void Scheduler::resume(Routine& r, bool first) {
  running_.push_back(&r);
  if (first) {
    r.routine.start(clock_);
  } else {
    r.routine.step();
  }
  running_.pop_back();
  // The coroutine has suspended or ended by now, so its frame can be destroyed; the empty routine
  // counts as done, and stepRoutines erases the entry.
  if (r.stopRequested) r.routine = StepRoutine();
}

void Scheduler::stopRoutines(const Component& owner) {
  // Not erased here: the routine pass may be iterating. A routine that is running right now (it
  // deactivated its own object, say) cannot be destroyed under its own feet; it ends when it suspends.
  for (auto& r : routines_) {
    if (r->owner != &owner) continue;
    if (std::find(running_.begin(), running_.end(), r.get()) != running_.end()) {
      r->stopRequested = true;
    } else {
      r->routine = StepRoutine();
    }
  }
}

std::size_t Scheduler::routineCount() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->routine.done(); }));
}

void Scheduler::stepRoutines() {
  // Routines started during this pass take their next step next frame.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Fetched by index each time, because a step may start a routine and reallocate the vector.
    Routine* r = routines_[i].get();
    if (r->owner->alive() && r->routine.ready(clock_)) resume(*r, false);
  }
  std::erase_if(routines_, [](const auto& r) { return r->routine.done() || !r->owner->alive(); });
}

void Scheduler::forget(const AddressSet<Component>& owners) {
  if (owners.empty()) return;
  const auto owned = [&](const auto& call) {
    if (!owners.contains(call->owner)) return false;
    if (call->cancelled) --cancelled_;
    return true;
  };
  const auto before = calls_.size();
  std::erase_if(calls_, owned);
  // Erasing from the middle can break the heap order that runDueCalls relies on.
  if (calls_.size() != before) std::make_heap(calls_.begin(), calls_.end(), Later{});
  std::erase_if(arrivals_, owned);
  std::erase_if(routines_, [&](const auto& r) { return owners.contains(r->owner); });
}

}  // namespace engine
