#pragma once

#include <any>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/Physics.h"

namespace engine {

class Engine;
class SceneObject;
class StepRoutine;
struct ClassInfo;

// One DelayedCall that the program can make: an operation of a class, named by its member function.
// Every `invoke<&T::op>` (and cancel, pending) in the program leaves one record before main() runs,
// so a class that registers without binding such an operation is refused at its registration.
struct DelayedOperation {
  std::type_index cls;
  std::any member;           // the member function pointer, as written at the call
  std::string_view written;  // how it is written, for the message of a refused registration
};
// Every record, in no particular order.
const std::deque<DelayedOperation>& delayedOperations();

namespace detail {
template <class M>
struct NoArgumentMember : std::false_type {};
template <class T>
struct NoArgumentMember<void (T::*)()> : std::true_type {
  using Class = T;
};
template <class T>
struct NoArgumentMember<bool (T::*)()> : std::true_type {
  using Class = T;
};

const DelayedOperation* noteDelayedOperation(DelayedOperation operation);

template <auto Op>
constexpr std::string_view writtenMember() {
  // "... [with auto Op = &splash::dely]" (GCC) or "... [Op = &splash::dely]" (Clang).
  constexpr std::string_view f = __PRETTY_FUNCTION__;
  constexpr auto from = f.find("Op = ") + 5;
  constexpr auto to = f.find_first_of(";]", from);
  return f.substr(from, to - from);
}

template <auto Op>
struct DelayedUse {
  static_assert(NoArgumentMember<decltype(Op)>::value,
                "a DelayedCall runs a member function without arguments of a component class");
  using Class = typename NoArgumentMember<decltype(Op)>::Class;
  static inline const DelayedOperation* const record =
      noteDelayedOperation({std::type_index(typeid(Class)), std::any(Op), writtenMember<Op>()});
};
}  // namespace detail

enum class DragPhase { Begin, Drag, End };

struct PointerDrag {
  DragPhase phase = DragPhase::Drag;
  float deltaX = 0, deltaY = 0;
};

// A scene component. The engine calls its lifecycle moments; scene data sets its registered fields;
// buttons, DelayedCalls and play scripts run its registered operations by name.
class Component {
 public:
  virtual ~Component();

  SceneObject& object() const { return *object_; }
  Engine& engine() const;
  const ClassInfo& classInfo() const { return *classInfo_; }
  const std::string& className() const;
  // Destroyed components (and those of destroyed objects) get no further calls.
  bool alive() const;

  // Lifecycle moments, in the order the engine calls them.
  virtual void onCreate() {}
  virtual void onActivate() {}
  virtual void onStart() {}
  virtual void onFrame() {}
  virtual void onDeactivate() {}
  virtual void onTrigger(TriggerPhase, const TriggerContact&) {}
  virtual void onAppPause(bool /*paused*/) {}
  virtual void onPointerDrag(const PointerDrag&) {}
  // An object (this one's or any other) fell off the world; see Engine::reportFall.
  virtual void onFall(SceneObject& /*fallen*/) {}

  // DelayedCall: runs the registered operation `Op` (a member function without arguments, bound in
  // the class's bind) after `delay` seconds of game time. The call is kept, and found in logs and
  // scripts, under the name the operation was registered with.
  template <auto Op>
  void invoke(double delay) {
    invokeNamed(delayedName(detail::DelayedUse<Op>::record), delay);
  }
  template <auto Op>
  void cancelInvoke() {
    cancelInvokeNamed(delayedName(detail::DelayedUse<Op>::record));
  }
  template <auto Op>
  bool isInvoking() const {
    return isInvokingNamed(delayedName(detail::DelayedUse<Op>::record));
  }
  void cancelAllInvokes();

  // StepRoutine: its first step runs at once.
  void startRoutine(StepRoutine routine);
  void stopAllRoutines();

  // Runs a registered operation by name (what buttons, DelayedCalls and scripts do).
  bool runOperation(std::string_view name);

 private:
  // The registered name of a DelayedCall of this component's class (empty when it has none, which
  // registration rules out for the class's own operations).
  std::string_view delayedName(const DelayedOperation* operation) const;
  void invokeNamed(std::string_view name, double delay);
  void cancelInvokeNamed(std::string_view name);
  bool isInvokingNamed(std::string_view name) const;

  friend class Engine;
  friend class ClassRegistry;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  const ClassInfo* classInfo_ = nullptr;
  bool created_ = false;
  bool started_ = false;
};

}  // namespace engine
