#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace game {

// Reads a stored index (a level, a bus, a variant) that picks an entry of an array set up in the
// scene. The game's own writers never store one outside its array, but a damaged or edited save can:
// such an index falls back to entry 0 with an error line, so a reader never runs off its array.
class SavedIndex {
 public:
  // The stored index for an array of `count` entries; 0 when it is outside (or the array is empty).
  static std::size_t read(engine::Engine& engine, std::string_view key, std::size_t count);

  // The entry the stored index picks, or null for an empty array (with an error line).
  template <class T>
  static T* entry(engine::Engine& engine, std::string_view key, std::vector<T>& items) {
    const std::size_t index = read(engine, key, items.size());
    return items.empty() ? nullptr : &items[index];
  }
};

}  // namespace game
