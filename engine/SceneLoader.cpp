#include "engine/SceneLoader.h"

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/ParallelFor.h"
#include "engine/CameraReader.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/JsonFile.h"
#include "engine/Math.h"
#include "engine/PhysicsReader.h"
#include "engine/PrefabLibrary.h"
#include "engine/RoadMeshBuilder.h"
#include "engine/RouteLookup.h"
#include "engine/RouteReader.h"
#include "engine/SceneDataError.h"
#include "engine/SceneDataReader.h"
#include "engine/SceneFiles.h"
#include "engine/SceneObject.h"
#include "engine/ShapeReader.h"
#include "engine/SoundSourceReader.h"
#include "engine/TerrainBuilder.h"
#include "engine/UiElementReader.h"
#include "engine/VehicleReader.h"

namespace engine {

using json = nlohmann::json;

namespace {

// The numbers every object has (an instance entry's too), and why a level needs no others.
constexpr NumberRange kObjectRanges[] = {
    {"position", -kWorldReach, kWorldReach, "m",
     "a level lies within 100 km of its origin, where a float still places a body to the centimetre"},
    {"rotation", -3600, 3600, "degrees", "ten turns either way; past that an angle is a slip of the pen"},
};

// A route's land and the road's mesh over it.
void buildLandOf(Route& route) {
  route.terrain = buildTerrain(route);
  route.mesh = buildRoadMesh(route);
}

// `v` turned back by `q`: from the world's axes into those of an object turned by q.
Vec3 inverseRotate(const Quat& q, Vec3 v) {
  return Quat{q.w, -q.x, -q.y, -q.z}.rotate(v);
}

}  // namespace

// One load's state beside its context: the prefabs read so far and the objects made.
struct SceneLoader::Build {
  Build(LoadContext& context, PrefabLibrary& library) : ctx(context), prefabs(library) {}
  Build(const Build&) = delete;
  Build& operator=(const Build&) = delete;

  LoadContext& ctx;
  PrefabLibrary& prefabs;
  std::size_t objects = 0;

  // Whether a child of `parent` is named `name`. Scenery puts thousands of siblings side by side, so
  // past a few children their names are kept in a set rather than compared one by one.
  bool nameTaken(const SceneObject& parent, std::string_view name) {
    if (parent.childCount() < kIndexedFrom) return parent.findChild(name) != nullptr;
    auto& names = siblings[&parent];
    if (names.empty()) {
      for (const auto& child : parent.children()) names.insert(child->name());
    }
    return names.contains(name);
  }
  void added(const SceneObject& parent, const SceneObject& child) {
    if (auto names = siblings.find(&parent); names != siblings.end()) names->second.insert(child.name());
  }

  static constexpr std::size_t kIndexedFrom = 16;
  std::unordered_map<const SceneObject*, std::unordered_set<std::string_view>> siblings;

  // The objects with a route. A live load builds each one's land and mesh on a thread of its own as
  // soon as the route is read, while the rest of the scene is read; those left over (past a thread per
  // core, or in the browser, whose few workers are the SDK's) once every object is read.
  std::vector<SceneObject*> routes;
  std::vector<SceneObject*> routesLeft;
  struct LandWorker {
    std::thread thread;
    std::exception_ptr failure;
  };
  std::deque<LandWorker> landWorkers;  // a deque: a worker's place stays put as more are added
  void buildLand(SceneObject& object) {
    if (landWorkers.size() + 1 >= base::parallelWorkers()) {
      routesLeft.push_back(&object);
      return;
    }
    LandWorker& worker = landWorkers.emplace_back();
    Route& route = *object.route;
    worker.thread = std::thread([&route, &worker] {
      try {
        buildLandOf(route);
      } catch (...) {
        worker.failure = std::current_exception();
      }
    });
  }
  // Waits for the land being built; the first failure, in the order the routes were read, is thrown.
  void landBuilt() {
    for (LandWorker& worker : landWorkers) {
      if (worker.thread.joinable()) worker.thread.join();
    }
    for (const LandWorker& worker : landWorkers) {
      if (worker.failure) std::rethrow_exception(worker.failure);
    }
  }
  ~Build() {
    // Bad data refused while land was being built: the threads end before the routes they build go.
    for (LandWorker& worker : landWorkers) {
      if (worker.thread.joinable()) worker.thread.join();
    }
  }
  // The objects set on the ground, placed once the routes are built: each with where "onGround" was
  // written.
  struct OnGround {
    SceneObject* object;
    const DataSource* source;
    std::string where;
  };
  std::vector<OnGround> grounds;
};

// An instance whose prefab's root object is being built: what it replaces of that root and what it
// appends to it. `outer` is the instance whose prefab's object is this instance entry itself.
struct SceneLoader::InstanceRoot {
  const json& entry;
  const std::string& where;
  const DataSource& source;      // the file the entry is written in
  InstanceOverrides* overrides;  // its "set", if it has one
  const InstanceRoot* outer;
};

SceneLoader::SceneLoader(Engine& engine, SceneFiles* files) : engine_(engine), files_(files) {}

void SceneLoader::build(const std::filesystem::path& file, SceneObject& root, bool live) {
  const std::string fileName = file.string();
  json owned;
  const json& data = files_ ? files_->document(file, fileName) : (owned = JsonFile::read(file, fileName));

  LoadContext ctx(
      fileName, [&root](std::string_view path) { return root.find(path); }, live);
  const std::string top;
  const SceneDataReader scene(data, ctx, top);
  scene.allowOnly({"name", "objects", "materials"});
  // The scene's own name is for the people who edit the file; it is still checked like any value.
  scene.read<std::string>("name", "");
  // Declared before the objects are read: their material fields are checked against these.
  ctx.setChecksMaterials();
  if (auto materials = data.find("materials"); materials != data.end() && materials->is_array()) {
    for (const json& m : *materials) {
      if (m.is_object() && m.contains("name") && m["name"].is_string())
        ctx.declareMaterial(m["name"].get<std::string>());
    }
  }
  auto objects = data.find("objects");
  if (objects == data.end() || !objects->is_array()) ctx.fail("/objects", "expected an array of objects");
  const std::filesystem::path scenes = engine_.settings().assets / "scenes";
  std::optional<PrefabLibrary> own;
  // Checks may run side by side, each with its prefabs of its own.
  PrefabLibrary& prefabs = files_ && live ? files_->prefabs(scenes) : own.emplace(scenes);
  Build b(ctx, prefabs);
  for (std::size_t i = 0; i < objects->size(); ++i) {
    buildEntry((*objects)[i], root, b, {}, nullptr, "/objects/" + std::to_string(i));
  }
  // A check builds no land: what it could refuse of a route is refused as the route is read.
  if (live) {
    b.landBuilt();
    buildRoutes(b.routesLeft);
  }
  placeOnGround(b);
  if (auto materials = data.find("materials"); materials != data.end()) {
    if (!materials->is_array()) ctx.fail("/materials", "expected an array");
    for (std::size_t i = 0; i < materials->size(); ++i) {
      const std::string where = "/materials/" + std::to_string(i);
      const json& m = (*materials)[i];
      const SceneDataReader in(m, ctx, where);
      in.allowOnly({"name", "mainTexture", "textures"});
      auto name = in.read<std::string>("name", "");
      if (name.empty()) in.failAt("name", "a material needs a name");
      auto texture = in.read<std::string>("mainTexture", "");
      std::map<std::string, std::string, std::less<>> textures;
      if (auto named = m.find("textures"); named != m.end()) {
        if (!named->is_object())
          ctx.fail(where + "/textures", "expected an object of texture names by property");
        const std::string at = in.at("textures");
        const SceneDataReader byProperty(*named, ctx, at);
        for (auto it = named->begin(); it != named->end(); ++it) {
          textures[it.key()] = byProperty.read<std::string>(it.key().c_str(), "");
        }
      }
      if (live) {
        Material& material = engine_.graphics().material(name);
        // A material a scene names without a main texture keeps the one it has: the flag the player
        // chose in the garage stays on the bus in the levels.
        if (m.contains("mainTexture")) material.mainTexture = texture;
        material.textures = std::move(textures);
      }
    }
  }
  ctx.runFixups();
}

void SceneLoader::buildEntry(const json& data, SceneObject& parent, Build& b, const Layers& layers,
                             const InstanceRoot* instance, const std::string& where) {
  if (data.is_object() && data.contains("instance")) {
    buildInstance(data, parent, b, layers, instance, where);
  } else {
    buildObject(data, parent, b, layers, instance, where);
  }
}

void SceneLoader::buildInstance(const json& data, SceneObject& parent, Build& b, const Layers& layers,
                                const InstanceRoot* outer, const std::string& where) {
  LoadContext& ctx = b.ctx;
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"instance", "name", "position", "rotation", "active", "onGround", "set", "children"});
  const std::string at = in.at("instance");
  PrefabLibrary::Prefab& prefab = b.prefabs.find(in.read<std::string>("instance", ""), ctx, at);
  // The prefabs being built around this entry: none may be this one, and only so many.
  std::size_t depth = 0;
  for (const DataSource* s = &ctx.source(); s->instancedFrom; s = s->instancedFrom, ++depth) {
    if (s->prefab != &prefab) continue;
    std::string cycle = prefab.name;
    for (const DataSource* t = &ctx.source(); t != s; t = t->instancedFrom) cycle = *t->file + " > " + cycle;
    ctx.fail(at, "a cycle of instances: " + *s->file + " > " + cycle);
  }
  if (depth >= kMaxInstanceDepth)
    ctx.fail(at, "instances nest at most " + std::to_string(kMaxInstanceDepth) + " deep");
  std::optional<InstanceOverrides> overrides;
  if (auto set = data.find("set"); set != data.end()) overrides.emplace(*set, ctx, where + "/set");

  const DataSource& inPrefab = ctx.addSource(prefab.name, where, &prefab);
  const json& object = b.prefabs.object(prefab, ctx, at, inPrefab);
  const InstanceRoot self{data, where, ctx.source(), overrides ? &*overrides : nullptr, outer};
  {
    LoadContext::SourceScope scope(ctx, inPrefab);
    buildEntry(object, parent, b, layers, &self, "/object");
  }
  if (overrides) overrides->checkAllApplied(ctx, engine_.registry(), prefab.name);
}

void SceneLoader::buildObject(const json& data, SceneObject& parent, Build& b, const Layers& parentLayers,
                              const InstanceRoot* instance, const std::string& where) {
  LoadContext& ctx = b.ctx;
  const SceneDataReader obj(data, ctx, where);
  obj.allowOnly({"name", "tag", "active", "position", "rotation", "ui", "sound", "body", "walker", "trigger",
                 "visual", "vehicle", "camera", "route", "onGround", "components", "children"});
  if (++b.objects > kMaxObjects)
    ctx.fail(where,
             "a scene holds at most " + std::to_string(kMaxObjects) + " objects, its instances included");
  // The instances whose prefab root this object is, outermost first: the outermost that gives a key wins.
  std::array<const InstanceRoot*, kMaxInstanceDepth + 1> rooted{};
  std::size_t roots = 0;
  for (const InstanceRoot* r = instance; r; r = r->outer) rooted[roots++] = r;
  std::reverse(rooted.begin(), rooted.begin() + static_cast<std::ptrdiff_t>(roots));
  auto own = [&](const char* key, auto readFrom) {
    for (std::size_t i = 0; i < roots; ++i) {
      if (!rooted[i]->entry.contains(key)) continue;
      LoadContext::SourceScope scope(ctx, rooted[i]->source);
      return readFrom(SceneDataReader(rooted[i]->entry, ctx, rooted[i]->where));
    }
    return readFrom(obj);
  };

  const std::string name = own("name", [&](const SceneDataReader& from) {
    auto given = from.read<std::string>("name", "");
    if (given.empty() || given.find('/') != std::string::npos)
      from.failAt("name", "an object needs a name without '/'");
    if (b.nameTaken(parent, given)) from.failAt("name", "a sibling is already named \"" + given + "\"");
    return given;
  });

  auto owned = std::make_unique<SceneObject>(engine_, name);
  SceneObject& object = parent.addChild(std::move(owned));
  b.added(parent, object);
  object.tag = obj.read<std::string>("tag", "Untagged");
  object.setActive(
      own("active", [](const SceneDataReader& from) { return from.read<bool>("active", true); }));
  // Not yet in a loaded scene, so no one hears of these as placements.
  const LoadContext::ObjectScope reading(ctx, object);
  object.setPosition(own("position", [](const SceneDataReader& from) {
    return from.vec3(rangeOf(kObjectRanges, "position"), {});
  }));
  object.setRotation(own("rotation", [](const SceneDataReader& from) {
    return from.vec3(rangeOf(kObjectRanges, "rotation"), {});
  }));
  own("onGround", [&](const SceneDataReader& from) {
    const bool grounded = from.read<bool>("onGround", false);
    if (grounded) b.grounds.push_back({&object, &ctx.source(), from.at("onGround")});
    return grounded;
  });

  // The instances around this object, each at this object's place in its "set"; then those rooted here.
  Layers layers;
  std::array<std::size_t, kMaxInstanceDepth + 1> layersOutside{};
  if (!parentLayers.empty() || roots > 0) {
    for (InstanceOverrides::Node* node : parentLayers) {
      if (InstanceOverrides::Node* here = node ? node->enter(name) : nullptr) layers.push_back(here);
    }
    for (std::size_t i = 0; i < roots; ++i) {
      layersOutside[i] = layers.size();
      if (rooted[i]->overrides) layers.push_back(&rooted[i]->overrides->enterRoot());
    }
  }

  // The parts, each by the reader beside its type; a walker and a vehicle need the body first.
  if (const json* ui = obj.find("ui")) readUi(*ui, object, engine_.registry(), ctx, obj.at("ui"));
  if (const json* sound = obj.find("sound")) readSound(*sound, object, ctx, obj.at("sound"));
  if (const json* body = obj.find("body")) readBody(*body, object, ctx, obj.at("body"));
  if (const json* walker = obj.find("walker")) readWalker(*walker, object, ctx, obj.at("walker"));
  if (const json* trigger = obj.find("trigger")) readTrigger(*trigger, object, ctx, obj.at("trigger"));
  if (const json* visual = obj.find("visual")) readVisual(*visual, object, ctx, obj.at("visual"));
  if (const json* vehicle = obj.find("vehicle")) readVehicle(*vehicle, object, ctx, obj.at("vehicle"));
  if (const json* camera = obj.find("camera")) readCamera(*camera, object, ctx, obj.at("camera"));
  if (const json* route = obj.find("route")) {
    readRoute(*route, object, ctx, obj.at("route"));
    b.routes.push_back(&object);
    if (ctx.live()) b.buildLand(object);
  }
  if (auto components = data.find("components"); components != data.end()) {
    if (!components->is_array()) ctx.fail(where + "/components", "expected an array");
    for (std::size_t i = 0; i < components->size(); ++i) {
      readComponent((*components)[i], object, ctx, where + "/components/" + std::to_string(i), layers);
    }
  }
  if (auto children = data.find("children"); children != data.end()) {
    if (!children->is_array()) ctx.fail(where + "/children", "expected an array");
    for (std::size_t i = 0; i < children->size(); ++i) {
      buildEntry((*children)[i], object, b, layers, nullptr, where + "/children/" + std::to_string(i));
    }
  }
  // What the instances append comes after the prefab's own children, the innermost instance's first.
  // Their own "set" does not reach them: they are written where the instance is, values and all.
  for (std::size_t i = roots; i-- > 0;) {
    const InstanceRoot& r = *rooted[i];
    auto children = r.entry.find("children");
    if (children == r.entry.end()) continue;
    LoadContext::SourceScope scope(ctx, r.source);
    if (!children->is_array()) ctx.fail(r.where + "/children", "expected an array");
    const Layers outside(layers.begin(), layers.begin() + static_cast<std::ptrdiff_t>(layersOutside[i]));
    for (std::size_t j = 0; j < children->size(); ++j) {
      buildEntry((*children)[j], object, b, outside, nullptr, r.where + "/children/" + std::to_string(j));
    }
  }
}

void SceneLoader::buildRoutes(const std::vector<SceneObject*>& routes) {
  base::parallelFor(routes.size(), [&routes](std::size_t i) { buildLandOf(*routes[i]->route); });
}

void SceneLoader::placeOnGround(Build& b) {
  // Scenery by the thousand stands under a level beside its route: each parent's route and place in
  // the level are found once (a parent set on the ground itself comes before its children).
  struct Frame {
    const Route* route;
    Vec3 position;  // the parent's, in the level
    Quat rotation;
    bool turned;
  };
  std::unordered_map<const SceneObject*, Frame> frames;
  for (const Build::OnGround& entry : b.grounds) {
    SceneObject& object = *entry.object;
    const SceneObject* parent = object.parent();
    auto found = frames.find(parent);
    if (found == frames.end()) {
      Frame frame{parent ? routeAround(*parent) : nullptr, {}, {}, false};
      if (parent && parent->parent()) {
        frame.position = parent->worldPosition();
        frame.rotation = parent->worldRotation();
        frame.turned = frame.rotation.x != 0 || frame.rotation.y != 0 || frame.rotation.z != 0;
      }
      found = frames.emplace(parent, frame).first;
    }
    const Frame& frame = found->second;
    if (!frame.route) {
      LoadContext::SourceScope scope(b.ctx, *entry.source);
      b.ctx.fail(entry.where,
                 "\"" + object.path() +
                     "\" stands on the ground, but no level around it has a route to give the ground");
    }
    // The given height is above the ground under the object's place in the level.
    const Vec3 given = object.position();
    const Vec3 world = frame.position + (frame.turned ? frame.rotation.rotate(given) : given);
    const Vec3 wanted{world.x, frame.route->groundAt(world.x, world.z) + given.y, world.z};
    const Vec3 offset = wanted - frame.position;
    object.setPosition(frame.turned ? inverseRotate(frame.rotation, offset) : offset);
  }
}

void SceneLoader::readComponent(const json& data, SceneObject& object, LoadContext& ctx,
                                const std::string& where, const Layers& layers) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"class", "fields"});
  const auto className = in.read<std::string>("class", "");
  const ClassInfo* info = engine_.registry().find(className);
  if (!info) ctx.fail(where + "/class", "unknown component class \"" + className + "\"");
  Component& component = object.addComponent(engine_.createComponent(*info));
  const auto* overrides = engine_.fieldOverrides(className);
  // What the instances around the object set for this class, the outermost (which wins) first.
  std::vector<InstanceOverrides::ClassValues*> sets;
  for (InstanceOverrides::Node* node : layers) {
    if (InstanceOverrides::ClassValues* values = node->of(className)) sets.push_back(values);
  }
  auto setBefore = [&sets](const std::string& fieldName, std::size_t end) {
    for (std::size_t i = 0; i < end; ++i) {
      if (sets[i]->fields->contains(fieldName)) return true;
    }
    return false;
  };
  if (auto fields = data.find("fields"); fields != data.end()) {
    if (!fields->is_object()) ctx.fail(where + "/fields", "expected an object of field values");
    for (auto it = fields->begin(); it != fields->end(); ++it) {
      const FieldInfo* field = info->field(it.key());
      const std::string at = memberPointer(where + "/fields", it.key());
      if (!field) ctx.fail(at, className + " has no field \"" + it.key() + "\"");
      // A field is decoded once: its pending reference fixups hold the addresses of its elements, which
      // a second decode (the override's, into a list of another length) would free under them.
      if (overrides && overrides->contains(it.key())) continue;
      if (setBefore(it.key(), sets.size())) continue;
      field->decode(&component, it.value(), ctx, at);
    }
  }
  for (std::size_t i = 0; i < sets.size(); ++i) {
    InstanceOverrides::ClassValues& values = *sets[i];
    values.applied = true;
    LoadContext::SourceScope scope(ctx, *values.source);
    for (auto it = values.fields->begin(); it != values.fields->end(); ++it) {
      const FieldInfo* field = info->field(it.key());
      const std::string at = memberPointer(values.where, it.key());
      if (!field) ctx.fail(at, className + " has no field \"" + it.key() + "\"");
      if ((overrides && overrides->contains(it.key())) || setBefore(it.key(), i)) continue;
      field->decode(&component, it.value(), ctx, at);
    }
  }
  if (overrides) {
    for (const auto& [fieldName, value] : *overrides) {
      const FieldInfo* field = info->field(fieldName);
      if (!field) ctx.fail(where, className + " has no field \"" + fieldName + "\" (set by the play script)");
      field->decode(&component, value, ctx, where + " (play script: " + className + "." + fieldName + ")");
    }
  }
}

}  // namespace engine
