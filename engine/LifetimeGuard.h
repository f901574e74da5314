#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/Component.h"

namespace engine {

// Callbacks handed to an SDK, to physics or to the window arrive later than the call that asked for
// them, by which time their owner may be gone. A callback made through the guard does nothing once
// the guard itself is gone, so a guard held as a member of its owner ends every callback of it when
// the owner is deleted. An owner that ends before it is deleted (a destroyed component) says so
// through `stillThere`, asked at every call. Main thread only, like the reports it guards.
class LifetimeGuard {
 public:
  LifetimeGuard() : LifetimeGuard([] { return true; }) {}
  explicit LifetimeGuard(std::function<bool()> stillThere)
      : life_(std::make_shared<const std::function<bool()>>(std::move(stillThere))) {}
  // The component-bound form: also silent once the component is destroyed, before it is deleted.
  explicit LifetimeGuard(const Component& owner) : LifetimeGuard([&owner] { return owner.alive(); }) {}
  LifetimeGuard(const LifetimeGuard&) = delete;
  LifetimeGuard& operator=(const LifetimeGuard&) = delete;

  template <class F>
  auto operator()(F f) const {
    return [life = std::weak_ptr<const std::function<bool()>>(life_), f = std::move(f)](auto&&... args) {
      // The weak pointer first: once the guard is gone, its owner may be too, and `stillThere` with it.
      const auto stillThere = life.lock();
      if (!stillThere || !(*stillThere)()) return;
      f(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<const std::function<bool()>> life_;
};

}  // namespace engine
