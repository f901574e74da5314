#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ClassRegistry;
class LoadContext;
struct DataSource;

// The "set" block of one prefab instance: component field values by object path below the instance's
// root ("" is the root itself) and by class. Read once where the instance is written; the tree the
// instance builds then walks it object by object, and whatever it never reached is refused.
class InstanceOverrides {
 public:
  // Far deeper than any tree a scene builds; keeps a path's walk within a small stack.
  static constexpr std::size_t kMaxDepth = 256;

  // One class's values at one path: an object of field values in the instancing file.
  struct ClassValues {
    std::string className;
    const nlohmann::json* fields;
    std::string where;  // the place of `fields` in `source`'s file
    const DataSource* source;
    bool applied = false;
  };
  struct Node {
    std::map<std::string, Node, std::less<>> children;
    std::vector<ClassValues> classes;
    std::string path;   // from the instance's root, for messages
    std::string where;  // the place of the set entry naming this path; empty for a step towards one
    bool reached = false;

    // The node of the child named `name`, marked reached; null when no entry lies below it.
    Node* enter(std::string_view name);
    ClassValues* of(std::string_view className);
  };

  // Reads `set` at `where` of the context's current source (which must outlive this).
  InstanceOverrides(const nlohmann::json& set, LoadContext& ctx, const std::string& where);
  InstanceOverrides(const InstanceOverrides&) = delete;
  InstanceOverrides& operator=(const InstanceOverrides&) = delete;

  // The instance's root, marked reached.
  Node& enterRoot();
  // Once the instance is built: an entry whose path names no object of it, or whose class no component
  // of that object has, fails at the entry with `prefab` (how the prefab is named) in the reason.
  void checkAllApplied(LoadContext& ctx, const ClassRegistry& registry, const std::string& prefab) const;

 private:
  Node root_;
};

}  // namespace engine
