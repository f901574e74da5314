#pragma once

#include <any>
#include <typeindex>
#include <unordered_map>

namespace engine {

// Outside services (the SDK layers) that the program hands to the game; the engine only holds them,
// so it never needs to know their types.
class Services {
 public:
  template <class T>
  void provide(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* get() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : std::any_cast<T*>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::any> services_;
};

}  // namespace engine
