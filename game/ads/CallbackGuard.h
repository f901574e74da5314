#pragma once

#include <memory>
#include <utility>

#include "engine/Component.h"

namespace game {

// SDK completions and events arrive frames after the call that asked for them, by which time their
// component may be gone (its scene replaced, or a duplicate removed). A callback made through the
// guard does nothing once its component is destroyed or deleted. Main thread only, like the reports.
class CallbackGuard {
 public:
  explicit CallbackGuard(const engine::Component& owner) : owner_(&owner) {}
  CallbackGuard(const CallbackGuard&) = delete;
  CallbackGuard& operator=(const CallbackGuard&) = delete;

  template <class F>
  auto operator()(F f) const {
    return [life = std::weak_ptr<const int>(life_), owner = owner_, f = std::move(f)](auto&&... args) {
      // The weak pointer first: once the guard (a member of the owner) is gone, so is the owner.
      if (life.expired() || !owner->alive()) return;
      f(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  const engine::Component* owner_;
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace game
