/*
 * Passes a component's requests on to the engine's scheduler and to its class information, and
 * keeps the program's DelayedCall records. A DelayedCall goes from its record to the registered
 * name, and by that name to the scheduler. Apart from alive(), the calls use object_ or classInfo_
 * unchecked, so the component must already have its class and object.
 */
#include "engine/Component.h"

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine {

Component::~Component() = default;

Engine& Component::engine() const {
  return object_->engine();
}

const std::string& Component::className() const {
  return classInfo_->name;
}

bool Component::alive() const {
  return object_ && !object_->destroyed();
}

namespace {
// A deque, so a record stays where it is while later ones are added.
std::deque<DelayedOperation>& records() {
  // Built on first use, because static initialisers in other source files add records before
  // main() in no fixed order.
  static std::deque<DelayedOperation> all;
  return all;
}
}  // namespace

const std::deque<DelayedOperation>& delayedOperations() {
  return records();
}

const DelayedOperation* detail::noteDelayedOperation(DelayedOperation operation) {
  // The address returned also serves as the key in ClassInfo::delayedNames.
  return &records().emplace_back(std::move(operation));
}

std::string_view Component::delayedName(const DelayedOperation* operation) const {
  return classInfo_->delayedName(operation);
}

void Component::invokeNamed(std::string_view name, double delay) {
  engine().scheduler().schedule(*this, name, delay);
}

void Component::cancelInvokeNamed(std::string_view name) {
  engine().scheduler().cancel(*this, name);
}

void Component::cancelAllInvokes() {
  engine().scheduler().cancelAll(*this);
}

bool Component::isInvokingNamed(std::string_view name) const {
  return engine().scheduler().pending(*this, name);
}

void Component::startRoutine(StepRoutine routine) {
  engine().scheduler().start(*this, std::move(routine));
}

void Component::stopAllRoutines() {
  engine().scheduler().stopRoutines(*this);
}

bool Component::runOperation(std::string_view name) {
  return engine().runOperation(*this, name);
}

}  // namespace engine
