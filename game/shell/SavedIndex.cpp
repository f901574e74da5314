/*
 * Turns a number from the progress store into an index checked against an array's size.
 */
#include "game/shell/SavedIndex.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"

namespace game {

std::size_t SavedIndex::read(engine::Engine& engine, std::string_view key, std::size_t count) {
  const std::int32_t stored = engine.store().read(key);
  // With a count of 0 even a stored 0 fails here, so an empty array is logged too.
  if (stored >= 0 && static_cast<std::size_t>(stored) < count) return static_cast<std::size_t>(stored);
  engine.log().error("saved \"" + std::string(key) + "\" is " + std::to_string(stored) + ", outside its " +
                     std::to_string(count) + " entries; entry 0 is used");
  return 0;
}

}  // namespace game
