#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A set of addresses made at once and then only asked about: a sorted vector. A scene change lets go
// of thousands of objects and components together; a hash set would allocate for every one of them.
template <class T>
class AddressSet {
 public:
  AddressSet() = default;
  explicit AddressSet(std::vector<const T*> items) : items_(std::move(items)) {
    std::sort(items_.begin(), items_.end(), std::less<const T*>());
    items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
  }

  bool contains(const T* item) const {
    return std::binary_search(items_.begin(), items_.end(), item, std::less<const T*>());
  }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<const T*> items_;
};

}  // namespace engine
