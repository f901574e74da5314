/*
 * Holds one ClassInfo for each registered class name and makes components from it. Registration
 * first ties the class's DelayedCalls to operation names and only then inserts the class, so a
 * refused class never enters the map. Components keep a plain pointer to their ClassInfo, so the
 * registry must outlive them.
 */
#include "engine/ClassRegistry.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

const FieldInfo* ClassInfo::field(std::string_view fieldName) const {
  for (const auto& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

const OperationInfo* ClassInfo::operation(std::string_view opName) const {
  auto it = operations.find(opName);
  return it == operations.end() ? nullptr : &it->second;
}

std::string_view ClassInfo::delayedName(const DelayedOperation* delayed) const {
  auto it = delayedNames.find(delayed);
  return it == delayedNames.end() ? std::string_view() : std::string_view(it->second);
}

void ClassRegistry::nameDelayedCalls(ClassInfo& info, std::type_index cls) {
  std::string unbound;
  for (const DelayedOperation& delayed : delayedOperations()) {
    if (delayed.cls != cls &&
        std::find(info.sharedBases.begin(), info.sharedBases.end(), delayed.cls) == info.sharedBases.end()) {
      continue;
    }
    // Compares member pointers, not names; operations with an argument have an empty boundTo and
    // are passed over. If two names are bound to one member, the first in the map's sorted order
    // is taken.
    const auto bound = std::find_if(info.operations.begin(), info.operations.end(), [&](const auto& entry) {
      return entry.second.boundTo && entry.second.boundTo(delayed.member);
    });
    if (bound == info.operations.end()) {
      // Gathered rather than thrown at once, so that one message lists every unbound call of the
      // class.
      unbound += (unbound.empty() ? "" : ", ") + std::string(delayed.written);
      continue;
    }
    info.delayedNames.emplace(&delayed, bound->first);
  }
  if (!unbound.empty()) {
    throw std::logic_error("component class " + info.name + ": DelayedCall of " + unbound +
                           ", which its bind does not register as an operation");
  }
}

void ClassRegistry::insert(std::unique_ptr<ClassInfo> info) {
  const std::string name = info->name;
  // On a duplicate name emplace leaves the earlier class in place. The name was copied beforehand
  // because `info` is moved from here.
  if (!classes_.emplace(name, std::move(info)).second) {
    throw std::logic_error("component class registered twice: " + name);
  }
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

std::unique_ptr<Component> ClassRegistry::create(const ClassInfo& info) const {
  auto component = info.create();
  component->classInfo_ = &info;
  return component;
}

void ClassRegistry::resetStatics() const {
  for (const auto& [name, info] : classes_) {
    if (info->resetStatics) info->resetStatics();
  }
}

void ClassRegistry::clearStaticReferences(const GonePredicate& gone) const {
  for (const auto& [name, info] : classes_) {
    for (const auto& f : info->fields) {
      // Static fields ignore the component argument, so null will do; an instance field would
      // dereference it.
      if (f.isStatic && f.clearIf) f.clearIf(nullptr, gone);
    }
  }
}

std::vector<std::string> ClassRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : classes_) out.push_back(name);
  return out;
}

}  // namespace engine
