/*
 * Parses field values, keyed by object path and then component class, into a tree with one node
 * per name in a path. As an instance is built, enterRoot and Node::enter mark the nodes that met
 * an object, and Node::of finds the values for a class. checkAllApplied then fails on a listed
 * node not reached or values not marked applied, so it belongs after the instance is complete.
 */
#include "engine/InstanceOverrides.h"

#include "base/BoundedJson.h"
#include "engine/ClassRegistry.h"
#include "engine/SceneDataError.h"

namespace engine {

using json = nlohmann::json;

// Null means that no override names this child or anything below it.
InstanceOverrides::Node* InstanceOverrides::Node::enter(std::string_view name) {
  auto it = children.find(name);
  if (it == children.end()) return nullptr;
  it->second.reached = true;
  return &it->second;
}

InstanceOverrides::ClassValues* InstanceOverrides::Node::of(std::string_view className) {
  for (ClassValues& values : classes) {
    if (values.className == className) return &values;
  }
  return nullptr;
}

InstanceOverrides::InstanceOverrides(const json& set, LoadContext& ctx, const std::string& where) {
  if (!set.is_object()) {
    ctx.fail(where,
             "expected an object of component field values by object path, found " + base::excerptOf(set));
  }
  for (auto entry = set.begin(); entry != set.end(); ++entry) {
    const std::string& path = entry.key();
    const std::string at = memberPointer(where, path);
    Node* node = &root_;
    if (!path.empty()) {
      // "a/b" makes a node with path "a" and, below it, one with path "a/b"; paths with a common
      // start share nodes. "a//b" and "a/" both yield an empty name and fail.
      for (std::size_t from = 0, depth = 1;; ++depth) {
        if (depth > kMaxDepth) ctx.fail(at, "a path is at most " + std::to_string(kMaxDepth) + " names deep");
        const std::size_t slash = path.find('/', from);
        const std::string_view name = std::string_view(path).substr(
            from, slash == std::string::npos ? std::string::npos : slash - from);
        if (name.empty())
          ctx.fail(at, "a path of object names separated by '/' (\"\" for the instance itself)");
        Node& next = node->children[std::string(name)];
        next.path = path.substr(0, slash);
        node = &next;
        if (slash == std::string::npos) break;
        from = slash + 1;
      }
    }
    // Only the last node of a path gets `where`. Nodes merely passed through keep it empty, and
    // check uses that to skip them.
    node->where = at;
    if (!entry->is_object())
      ctx.fail(at, "expected an object of field values by component class, found " + base::excerptOf(*entry));
    for (auto cls = entry->begin(); cls != entry->end(); ++cls) {
      const std::string cat = memberPointer(at, cls.key());
      if (!cls->is_object())
        ctx.fail(cat, "expected an object of field values, found " + base::excerptOf(*cls));
      // Stores the address of the values inside `set`, not a copy, so that JSON must outlive this
      // object.
      node->classes.push_back({cls.key(), &*cls, cat, &ctx.source()});
    }
  }
}

InstanceOverrides::Node& InstanceOverrides::enterRoot() {
  root_.reached = true;
  return root_;
}

namespace {

void check(const InstanceOverrides::Node& node, LoadContext& ctx, const ClassRegistry& registry,
           const std::string& prefab) {
  if (!node.where.empty()) {
    const std::string object = node.path.empty() ? "the instance's root" : "object \"" + node.path + "\"";
    if (!node.reached) ctx.fail(node.where, "no object \"" + node.path + "\" in the instance of " + prefab);
    for (const auto& values : node.classes) {
      if (values.applied) continue;
      // Tells a class name that the registry does not know from a known class that this object
      // lacks.
      if (!registry.find(values.className))
        ctx.fail(values.where, "unknown component class \"" + values.className + "\"");
      ctx.fail(values.where, object + " of the instance of " + prefab + " has no " + values.className);
    }
  }
  for (const auto& [name, child] : node.children) check(child, ctx, registry, prefab);
}

}  // namespace

void InstanceOverrides::checkAllApplied(LoadContext& ctx, const ClassRegistry& registry,
                                        const std::string& prefab) const {
  check(root_, ctx, registry, prefab);
}

}  // namespace engine
