#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {
struct ClassInfo;
struct FieldInfo;
}  // namespace engine

namespace script {

// How a script names a scene object: a reference field of the one live component of a class
// (`CLASS.FIELD` or `CLASS.FIELD[I]`), or an object path from the scene root; either may be followed
// by `.child(K)` steps. Checked against the class registry when the script is read; the object itself
// is looked up when the command runs.
struct ObjectRef {
  std::string written;  // as in the script, for messages
  std::string path;     // the object path, when `field` is null
  const engine::ClassInfo* cls = nullptr;
  const engine::FieldInfo* field = nullptr;
  std::optional<std::size_t> index;  // element of an array field
  std::vector<std::size_t> children;
};

}  // namespace script
