#include "engine/SceneLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "base/BoundedJson.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/JsonFile.h"
#include "engine/PrefabLibrary.h"
#include "engine/SceneDataError.h"
#include "engine/SceneObject.h"

namespace engine {

using json = nlohmann::json;

namespace {

void requireKeys(const json& data, std::initializer_list<const char*> allowed, LoadContext& ctx,
                 const std::string& where) {
  if (!data.is_object()) ctx.fail(where, "expected an object, found " + base::excerptOf(data));
  for (auto it = data.begin(); it != data.end(); ++it) {
    bool known = false;
    for (const char* key : allowed) known = known || it.key() == key;
    if (!known) ctx.fail(memberPointer(where, it.key()), "unknown key \"" + it.key() + "\"");
  }
}

template <class T>
T read(const json& data, const char* key, T fallback, LoadContext& ctx, const std::string& where) {
  auto it = data.find(key);
  if (it == data.end()) return fallback;
  T out = fallback;
  FieldCodec<T>::decode(*it, out, ctx, where + "/" + key);
  return out;
}

Vec3 readVec3(const json& data, const char* key, Vec3 fallback, LoadContext& ctx, const std::string& where) {
  auto values = read<std::vector<float>>(data, key, {fallback.x, fallback.y, fallback.z}, ctx, where);
  if (values.size() != 3) ctx.fail(where + "/" + key, "expected three numbers [x, y, z]");
  return {values[0], values[1], values[2]};
}

// A word of `names` under `key`; `fallback` when the key is absent.
template <class E, std::size_t N>
E readWord(const json& data, const char* key, const base::NameTable<E, N>& names, E fallback,
           LoadContext& ctx, const std::string& where) {
  auto it = data.find(key);
  if (it == data.end()) return fallback;
  const std::string at = where + "/" + key;
  if (it->is_string()) {
    if (auto value = names.parse(it->get<std::string>())) return *value;
  }
  ctx.fail(at, "expected " + names.wordList() + ", found " + base::excerptOf(*it));
}

// The size of a body, a volume or a visual: above 0 in every direction, except the height of a flat
// shape, which may be 0.
Vec3 readSize(const json& data, Shape shape, LoadContext& ctx, const std::string& where) {
  const Vec3 size = readVec3(data, "size", {1, 1, 1}, ctx, where);
  const bool flat = shape == Shape::Plane || shape == Shape::Road;
  const float parts[] = {size.x, size.y, size.z};
  for (std::size_t i = 0; i < 3; ++i) {
    const float v = parts[i];
    const bool mayBeZero = flat && i == 1;
    if (std::isfinite(v) && (v > 0 || (mayBeZero && v == 0))) continue;
    std::ostringstream found;
    found << v;
    const std::string shapeWord(kShapeNames.word(shape));
    ctx.fail(where + "/size/" + std::to_string(i),
             (mayBeZero ? "the height of a " + shapeWord + " is 0 or more"
                        : "a " + shapeWord + "'s size is above 0 in every direction") +
                 ", found " + found.str());
  }
  return size;
}

// A number that is 0 or more (a mass, a drag).
float readNotNegative(const json& data, const char* key, float fallback, LoadContext& ctx,
                      const std::string& where) {
  const float v = read<float>(data, key, fallback, ctx, where);
  if (!(v >= 0) || !std::isfinite(v)) {
    std::ostringstream found;
    found << v;
    ctx.fail(where + "/" + key, std::string(key) + " is 0 or more, found " + found.str());
  }
  return v;
}

Color readColor(const json& data, LoadContext& ctx, const std::string& where) {
  if (data.is_string()) {
    const std::string text = data.get<std::string>();
    if ((text.size() == 7 || text.size() == 9) && text[0] == '#' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      auto channel = [&](std::size_t at) {
        return static_cast<float>(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.f;
      };
      return {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.f};
    }
  }
  ctx.fail(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + base::excerptOf(data));
}

}  // namespace

namespace {

// A number above 0 (a speed, a length).
float readPositive(const json& data, const char* key, float fallback, LoadContext& ctx,
                   const std::string& where) {
  const float v = read<float>(data, key, fallback, ctx, where);
  if (!(v > 0) || !std::isfinite(v)) {
    std::ostringstream found;
    found << v;
    ctx.fail(where + "/" + key, std::string(key) + " is above 0, found " + found.str());
  }
  return v;
}

// How the car controller drives; the wheels are laid out on the body's box, so a body (read before
// the vehicle block) bounds them.
DriveSettings readDrive(const json& data, const SceneObject& object, LoadContext& ctx,
                        const std::string& where) {
  DriveSettings d;
  d.topSpeed = readPositive(data, "topSpeed", d.topSpeed, ctx, where);
  d.reverseSpeed = readPositive(data, "reverseSpeed", d.reverseSpeed, ctx, where);
  d.acceleration = readPositive(data, "acceleration", d.acceleration, ctx, where);
  d.brakingDistance = readPositive(data, "brakingDistance", d.brakingDistance, ctx, where);
  d.steerRate = readPositive(data, "steerRate", d.steerRate, ctx, where);
  d.wheels = read<int>(data, "wheels", d.wheels, ctx, where);
  if (d.wheels != 4 && d.wheels != 6)
    ctx.fail(where + "/wheels", "a bus has 4 or 6 wheels, found " + std::to_string(d.wheels));
  d.wheelBase = readPositive(data, "wheelBase", d.wheelBase, ctx, where);
  d.wheelRadius = readPositive(data, "wheelRadius", d.wheelRadius, ctx, where);
  d.groundClearance = readNotNegative(data, "groundClearance", d.groundClearance, ctx, where);
  d.turningCircle = readPositive(data, "turningCircle", d.turningCircle, ctx, where);
  if (d.turningCircle < 2 * d.wheelBase) {
    std::ostringstream reason;
    reason << "a turning circle of " << d.turningCircle
           << " m needs more than 45 degrees of lock with a wheel base of " << d.wheelBase
           << " m; it is at least twice the wheel base";
    ctx.fail(where + "/turningCircle", reason.str());
  }
  if (object.body && object.body->shape != Shape::Plane && object.body->shape != Shape::Road) {
    const float length = object.body->size.z;
    const float tandem = d.wheels == 6 ? DriveSettings::kTandemSpacing : 0.0f;
    if (d.wheelBase + tandem + 2 * d.wheelRadius > length) {
      std::ostringstream reason;
      reason << "the wheels (wheel base " << d.wheelBase << " m, radius " << d.wheelRadius
             << " m) reach past the body, which is " << length << " m long";
      ctx.fail(where + "/wheelBase", reason.str());
    }
  }
  return d;
}

// One joint of the body of `object`, its `index`th.
Joint readJoint(const json& data, SceneObject& object, std::size_t index, LoadContext& ctx,
                const std::string& where) {
  requireKeys(data, {"to", "anchor", "axis"}, ctx, where);
  Joint joint;
  joint.path = read<std::string>(data, "to", "", ctx, where);
  if (joint.path.empty()) ctx.fail(where + "/to", "a joint needs the path of the object it holds to");
  joint.anchor = readVec3(data, "anchor", {}, ctx, where);
  if (data.contains("axis")) {
    const Vec3 axis = readVec3(data, "axis", {}, ctx, where);
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!std::isfinite(length) || length == 0) ctx.fail(where + "/axis", "a hinge's axis needs a direction");
    joint.axis = axis;
  }
  // The other side may come later in the file: found once the whole scene exists.
  ctx.later([&ctx, &object, index, path = joint.path, at = where + "/to"] {
    SceneObject* target = ctx.resolve(path);
    if (!target) ctx.fail(at, "no object \"" + path + "\" in the scene");
    if (target == &object) ctx.fail(at, "a body cannot be held to itself");
    if (!target->body) ctx.fail(at, "object \"" + path + "\" has no body to hold to");
    if (target->walker) ctx.fail(at, "object \"" + path + "\" walks: it has no body to hold to");
    object.body->joints[index].to = target;
  });
  return joint;
}

// What walks the on-foot character: its body's capsule, at a speed above 0.
void readWalker(const json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  requireKeys(data, {"speed", "turnSpeed", "stepHeight", "view"}, ctx, where);
  if (!object.body) ctx.fail(where, "a walker walks its object's body: the object needs a body");
  if (!object.body->joints.empty()) ctx.fail(where, "a walker is held by no joint");
  if (object.parent() && object.parent()->parent())
    ctx.fail(where, "a walker is a top-level object: it walks in the world's coordinates");
  Walker walker;
  for (auto [key, value] : {std::pair{"speed", &walker.speed}, std::pair{"turnSpeed", &walker.turnSpeed}}) {
    *value = read<float>(data, key, *value, ctx, where);
    if (!(*value > 0)) {
      std::ostringstream found;
      found << *value;
      ctx.fail(where + "/" + key, std::string(key) + " is above 0, found " + found.str());
    }
  }
  walker.stepHeight = readNotNegative(data, "stepHeight", walker.stepHeight, ctx, where);
  walker.viewPath = read<std::string>(data, "view", "", ctx, where);
  object.walker = walker;
  if (walker.viewPath.empty()) return;
  ctx.later([&ctx, &object, path = walker.viewPath, at = where + "/view"] {
    SceneObject* view = ctx.resolve(path);
    if (!view) ctx.fail(at, "no object \"" + path + "\" in the scene");
    if (view == &object) ctx.fail(at, "a walker is not its own view");
    object.walker->view = view;
  });
}

}  // namespace

// One load's state beside its context: the prefabs read so far and the objects made.
struct SceneLoader::Build {
  LoadContext& ctx;
  PrefabLibrary prefabs;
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

SceneLoader::SceneLoader(Engine& engine) : engine_(engine) {}

void SceneLoader::build(const std::filesystem::path& file, SceneObject& root, bool live) {
  const std::string fileName = file.string();
  const json data = JsonFile::read(file, fileName);

  LoadContext ctx(
      fileName, [&root](std::string_view path) { return root.find(path); }, live);
  requireKeys(data, {"name", "objects", "materials"}, ctx, "");
  // The scene's own name is for the people who edit the file; it is still checked like any value.
  read<std::string>(data, "name", "", ctx, "");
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
  Build b{ctx, PrefabLibrary(engine_.settings().assets / "scenes"), 0, {}};
  for (std::size_t i = 0; i < objects->size(); ++i) {
    buildEntry((*objects)[i], root, b, {}, nullptr, "/objects/" + std::to_string(i));
  }
  if (auto materials = data.find("materials"); materials != data.end()) {
    if (!materials->is_array()) ctx.fail("/materials", "expected an array");
    for (std::size_t i = 0; i < materials->size(); ++i) {
      const std::string where = "/materials/" + std::to_string(i);
      const json& m = (*materials)[i];
      requireKeys(m, {"name", "mainTexture", "textures"}, ctx, where);
      auto name = read<std::string>(m, "name", "", ctx, where);
      if (name.empty()) ctx.fail(where + "/name", "a material needs a name");
      auto texture = read<std::string>(m, "mainTexture", "", ctx, where);
      std::map<std::string, std::string, std::less<>> textures;
      if (auto named = m.find("textures"); named != m.end()) {
        if (!named->is_object())
          ctx.fail(where + "/textures", "expected an object of texture names by property");
        for (auto it = named->begin(); it != named->end(); ++it) {
          textures[it.key()] = read<std::string>(*named, it.key().c_str(), "", ctx, where + "/textures");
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
  requireKeys(data, {"instance", "name", "position", "rotation", "active", "set", "children"}, ctx, where);
  const std::string at = where + "/instance";
  PrefabLibrary::Prefab& prefab =
      b.prefabs.find(read<std::string>(data, "instance", "", ctx, where), ctx, at);
  // The prefabs being built around this entry, innermost first.
  std::vector<const std::string*> around;
  for (const DataSource* s = &ctx.source(); s->instancedFrom; s = s->instancedFrom) {
    around.push_back(&s->file);
    if (s->prefab != &prefab) continue;
    std::string cycle;
    for (auto it = around.rbegin(); it != around.rend(); ++it) cycle += **it + " > ";
    ctx.fail(at, "a cycle of instances: " + cycle + prefab.name);
  }
  if (around.size() >= kMaxInstanceDepth)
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
  requireKeys(data,
              {"name", "tag", "active", "position", "rotation", "ui", "sound", "body", "walker", "trigger",
               "visual", "vehicle", "camera", "components", "children"},
              ctx, where);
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
      return readFrom(rooted[i]->entry, rooted[i]->where);
    }
    return readFrom(data, where);
  };

  const std::string name = own("name", [&](const json& from, const std::string& at) {
    auto given = read<std::string>(from, "name", "", ctx, at);
    if (given.empty() || given.find('/') != std::string::npos) {
      ctx.fail(at + "/name", "an object needs a name without '/'");
    }
    if (b.nameTaken(parent, given)) ctx.fail(at + "/name", "a sibling is already named \"" + given + "\"");
    return given;
  });

  auto owned = std::make_unique<SceneObject>(engine_, name);
  SceneObject& object = parent.addChild(std::move(owned));
  b.added(parent, object);
  object.tag = read<std::string>(data, "tag", "Untagged", ctx, where);
  object.setActive(own("active", [&](const json& from, const std::string& at) {
    return read<bool>(from, "active", true, ctx, at);
  }));
  // Not yet in a loaded scene, so no one hears of these as placements.
  object.setPosition(own("position", [&](const json& from, const std::string& at) {
    return readVec3(from, "position", {}, ctx, at);
  }));
  object.setRotation(own("rotation", [&](const json& from, const std::string& at) {
    return readVec3(from, "rotation", {}, ctx, at);
  }));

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

  if (auto ui = data.find("ui"); ui != data.end()) readUi(*ui, object, ctx, where + "/ui");
  if (auto sound = data.find("sound"); sound != data.end()) {
    const std::string at = where + "/sound";
    requireKeys(*sound, {"clip", "loop", "playOnAwake", "volume", "enabled"}, ctx, at);
    SoundSource source;
    source.clip = read<std::string>(*sound, "clip", "", ctx, at);
    source.loop = read<bool>(*sound, "loop", false, ctx, at);
    source.playOnAwake = read<bool>(*sound, "playOnAwake", false, ctx, at);
    source.volume = read<float>(*sound, "volume", 1.0f, ctx, at);
    source.setEnabled(read<bool>(*sound, "enabled", true, ctx, at));
    object.sound = source;
  }
  if (auto body = data.find("body"); body != data.end()) {
    const std::string at = where + "/body";
    requireKeys(*body,
                {"shape", "size", "mass", "constraints", "freezeRotation", "drag", "angularDrag", "joints"},
                ctx, at);
    RigidBody rb;
    rb.shape = readWord(*body, "shape", kShapeNames, Shape::Box, ctx, at);
    rb.size = readSize(*body, rb.shape, ctx, at);
    rb.mass = readNotNegative(*body, "mass", rb.mass, ctx, at);
    rb.constraints = readWord(*body, "constraints", kBodyConstraintsNames, BodyConstraints::None, ctx, at);
    rb.freezeRotation = read<bool>(*body, "freezeRotation", false, ctx, at);
    rb.drag = readNotNegative(*body, "drag", rb.drag, ctx, at);
    rb.angularDrag = readNotNegative(*body, "angularDrag", rb.angularDrag, ctx, at);
    if (auto joints = body->find("joints"); joints != body->end()) {
      if (!joints->is_array()) ctx.fail(at + "/joints", "expected an array of joints");
      for (std::size_t i = 0; i < joints->size(); ++i) {
        rb.joints.push_back(readJoint((*joints)[i], object, i, ctx, at + "/joints/" + std::to_string(i)));
      }
    }
    object.body = rb;
  }
  if (auto walker = data.find("walker"); walker != data.end())
    readWalker(*walker, object, ctx, where + "/walker");
  if (auto trigger = data.find("trigger"); trigger != data.end()) {
    const std::string at = where + "/trigger";
    requireKeys(*trigger, {"shape", "size", "surface"}, ctx, at);
    TriggerVolume volume;
    volume.shape = readWord(*trigger, "shape", kShapeNames, Shape::Box, ctx, at);
    volume.size = readSize(*trigger, volume.shape, ctx, at);
    if (auto surface = trigger->find("surface"); surface != trigger->end()) {
      const std::string sat = at + "/surface";
      requireKeys(*surface, {"rollingResistance", "topSpeed"}, ctx, sat);
      Surface ground;
      ground.rollingResistance = readNotNegative(*surface, "rollingResistance", 0.0f, ctx, sat);
      ground.topSpeed = readNotNegative(*surface, "topSpeed", 0.0f, ctx, sat);
      volume.surface = ground;
    }
    object.trigger = volume;
  }
  if (auto visual = data.find("visual"); visual != data.end()) {
    const std::string at = where + "/visual";
    requireKeys(*visual, {"shape", "size", "color", "texture", "material", "wheel", "detail", "taper"}, ctx,
                at);
    Visual v;
    v.shape = readWord(*visual, "shape", kShapeNames, Shape::Box, ctx, at);
    v.size = readSize(*visual, v.shape, ctx, at);
    if (auto color = visual->find("color"); color != visual->end())
      v.color = readColor(*color, ctx, at + "/color");
    v.texture = read<std::string>(*visual, "texture", "", ctx, at);
    v.material = read<std::string>(*visual, "material", "", ctx, at);
    if (visual->contains("material") && !ctx.materialDeclared(v.material))
      ctx.fail(at + "/material", "no material \"" + v.material + "\" in the scene's materials");
    v.wheel = readWord(*visual, "wheel", kWheelRoleNames, WheelRole::None, ctx, at);
    v.detail = read<int>(*visual, "detail", 0, ctx, at);
    v.taper = read<float>(*visual, "taper", 0, ctx, at);
    if (!(v.taper >= 0 && v.taper <= 1)) ctx.fail(at + "/taper", "a taper is 0 (straight) to 1 (a cone)");
    if (v.taper > 0 && v.shape != Shape::Cylinder) ctx.fail(at + "/taper", "only a cylinder narrows");
    if (v.detail < 0) ctx.fail(at + "/detail", "the lowest quality level is 0 or more");
    object.visual = v;
  }
  if (auto vehicle = data.find("vehicle"); vehicle != data.end()) {
    const std::string at = where + "/vehicle";
    requireKeys(*vehicle,
                {"cameraViews", "cameraView", "maxEngineSoundVolume", "topSpeed", "reverseSpeed",
                 "acceleration", "brakingDistance", "turningCircle", "steerRate", "wheels", "wheelBase",
                 "wheelRadius", "groundClearance"},
                ctx, at);
    VehicleController v;
    v.cameraViews = read<int>(*vehicle, "cameraViews", v.cameraViews, ctx, at);
    if (v.cameraViews < 1) ctx.fail(at + "/cameraViews", "a follow camera has at least one view");
    v.cameraView = read<int>(*vehicle, "cameraView", v.cameraView, ctx, at);
    if (v.cameraView < 0 || v.cameraView >= v.cameraViews)
      ctx.fail(at + "/cameraView", "the view is one of 0 to cameraViews - 1");
    v.maxEngineSoundVolume = read<float>(*vehicle, "maxEngineSoundVolume", v.maxEngineSoundVolume, ctx, at);
    v.drive = readDrive(*vehicle, object, ctx, at);
    object.vehicle = v;
  }
  if (auto camera = data.find("camera"); camera != data.end())
    readCamera(*camera, object, ctx, where + "/camera");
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

void SceneLoader::readCamera(const json& data, SceneObject& object, LoadContext& ctx,
                             const std::string& where) {
  requireKeys(data, {"kind", "priority", "fieldOfView", "target", "views", "path"}, ctx, where);
  if (!data.contains("kind"))
    ctx.fail(where + "/kind", "a camera needs a kind: " + kCameraKindNames.wordList());
  Camera camera;
  camera.kind = readWord(data, "kind", kCameraKindNames, CameraKind::Fixed, ctx, where);
  camera.priority = read<int>(data, "priority", 0, ctx, where);
  camera.fieldOfView = read<float>(data, "fieldOfView", camera.fieldOfView, ctx, where);
  if (!(camera.fieldOfView >= 10 && camera.fieldOfView <= 120))
    ctx.fail(where + "/fieldOfView", "a field of view is 10 to 120 degrees");
  const bool follow = camera.kind == CameraKind::Follow, path = camera.kind == CameraKind::Path;
  if (data.contains("target") != follow)
    ctx.fail(where + (follow ? "" : "/target"),
             follow ? "a follow camera needs a target" : "only a follow camera has a target");
  if (data.contains("views") != follow)
    ctx.fail(where + (follow ? "" : "/views"),
             follow ? "a follow camera needs its views" : "only a follow camera has views");
  if (data.contains("path") != path)
    ctx.fail(where + (path ? "" : "/path"),
             path ? "a path camera needs its path" : "only a path camera has a path");
  if (follow) {
    camera.target = read<std::string>(data, "target", "", ctx, where);
    const json& views = data["views"];
    if (!views.is_array() || views.empty())
      ctx.fail(where + "/views", "expected a list of at least one view");
    for (std::size_t i = 0; i < views.size(); ++i) {
      const std::string at = where + "/views/" + std::to_string(i);
      requireKeys(views[i], {"offset", "lookAt"}, ctx, at);
      CameraView view{readVec3(views[i], "offset", {}, ctx, at), readVec3(views[i], "lookAt", {}, ctx, at)};
      if (view.offset == view.lookAt) ctx.fail(at + "/lookAt", "a view looks at a point away from its eye");
      camera.views.push_back(view);
    }
    ctx.later([&ctx, &object, at = where + "/target"] {
      Camera& cam = *object.camera;
      SceneObject* target = ctx.resolve(cam.target);
      if (!target) ctx.fail(at, "no object \"" + cam.target + "\" in the scene");
      if (target == &object) ctx.fail(at, "a camera cannot follow itself");
      if (target->vehicle && target->vehicle->cameraViews > static_cast<int>(cam.views.size())) {
        ctx.fail(at, "\"" + cam.target + "\" has " + std::to_string(target->vehicle->cameraViews) +
                         " camera views, the camera " + std::to_string(cam.views.size()));
      }
      cam.targetObject = target;
    });
  }
  if (path) {
    const json& keys = data["path"];
    if (!keys.is_array() || keys.empty()) ctx.fail(where + "/path", "expected a list of at least one key");
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string at = where + "/path/" + std::to_string(i);
      requireKeys(keys[i], {"time", "position", "lookAt"}, ctx, at);
      if (!keys[i].contains("time")) ctx.fail(at + "/time", "a key needs its time");
      CameraKey key;
      key.time = read<float>(keys[i], "time", 0, ctx, at);
      key.position = readVec3(keys[i], "position", {}, ctx, at);
      key.lookAt = readVec3(keys[i], "lookAt", {}, ctx, at);
      if (!std::isfinite(key.time) || key.time < 0) ctx.fail(at + "/time", "a key's time is 0 or more");
      if (i > 0 && key.time <= camera.path.back().time)
        ctx.fail(at + "/time", "keys come in order of time, each after the one before");
      if (key.position == key.lookAt) ctx.fail(at + "/lookAt", "a key looks at a point away from its eye");
      camera.path.push_back(key);
    }
  }
  object.camera = camera;
}

void SceneLoader::readUi(const json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  requireKeys(data,
              {"kind", "rect", "anchor", "color", "text", "fontSize", "sprite", "fill", "interactable",
               "onClick", "onPress", "onRelease"},
              ctx, where);
  UiElement ui;
  if (!data.contains("kind"))
    ctx.fail(where + "/kind", "a UI element needs a kind: " + kUiKindNames.wordList());
  ui.kind = readWord(data, "kind", kUiKindNames, UiKind::Panel, ctx, where);
  auto rect = read<std::vector<float>>(data, "rect", {0, 0, 100, 100}, ctx, where);
  if (rect.size() != 4) ctx.fail(where + "/rect", "expected four numbers [x, y, width, height]");
  ui.rect = {rect[0], rect[1], rect[2], rect[3]};
  ui.anchor = readWord(data, "anchor", kAnchorNames, Anchor::Center, ctx, where);
  if (auto color = data.find("color"); color != data.end())
    ui.color = readColor(*color, ctx, where + "/color");
  ui.text = read<std::string>(data, "text", "", ctx, where);
  ui.fontSize = read<int>(data, "fontSize", ui.fontSize, ctx, where);
  ui.sprite = read<std::string>(data, "sprite", "", ctx, where);
  ui.setFillAmount(read<float>(data, "fill", 1.0f, ctx, where));
  ui.interactable = read<bool>(data, "interactable", true, ctx, where);

  readCalls(data, "onClick", ui, ui.onClick, ctx, where);
  readCalls(data, "onPress", ui, ui.onPress, ctx, where);
  readCalls(data, "onRelease", ui, ui.onRelease, ctx, where);
  object.ui = ui;
}

void SceneLoader::readCalls(const json& data, const char* key, const UiElement& ui,
                            std::vector<BoundCall>& out, LoadContext& ctx, const std::string& where) {
  if (auto onClick = data.find(key); onClick != data.end()) {
    if (ui.kind != UiKind::Button) ctx.fail(where + "/" + key, std::string("only a button has an ") + key);
    const json calls = onClick->is_array() ? *onClick : json::array({*onClick});
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // Built piece by piece: a conditional "/" + index here trips a false -Wrestrict of GCC 12 at -O3.
      std::string at = where + "/" + key;
      if (onClick->is_array()) at += '/' + std::to_string(i);
      const json& c = calls[i];
      requireKeys(c, {"object", "class", "op", "arg"}, ctx, at);
      BoundCall call;
      call.objectPath = read<std::string>(c, "object", "", ctx, at);
      call.className = read<std::string>(c, "class", "", ctx, at);
      call.operation = read<std::string>(c, "op", "", ctx, at);
      if (auto arg = c.find("arg"); arg != c.end()) {
        if (arg->is_number_integer()) {
          call.arg = OperationArg::of(read<int>(c, "arg", 0, ctx, at));
        } else if (arg->is_string()) {
          call.arg = OperationArg::of(arg->get<std::string>());
        } else {
          ctx.fail(at + "/arg", "expected an integer or a text, found " + base::excerptOf(*arg));
        }
      }
      out.push_back(call);
      // Checked once the scene exists: the target object, its component and the operation's argument.
      ctx.later([&ctx, &registry = engine_.registry(), call, at] {
        SceneObject* target = ctx.resolve(call.objectPath);
        if (!target) ctx.fail(at + "/object", "no object \"" + call.objectPath + "\" in the scene");
        const ClassInfo* info = registry.find(call.className);
        if (!info) ctx.fail(at + "/class", "unknown component class \"" + call.className + "\"");
        if (!target->getComponent(call.className)) {
          ctx.fail(at + "/class", "object \"" + call.objectPath + "\" has no " + call.className);
        }
        const OperationInfo* op = info->operation(call.operation);
        if (!op) ctx.fail(at + "/op", call.className + " has no operation \"" + call.operation + "\"");
        if (op->arg != call.arg.kind) {
          ctx.fail(at, call.className + "." + call.operation + " takes " + std::string(describe(op->arg)) +
                           ", the binding gives " + std::string(describe(call.arg.kind)));
        }
      });
    }
  }
}

void SceneLoader::readComponent(const json& data, SceneObject& object, LoadContext& ctx,
                                const std::string& where, const Layers& layers) {
  requireKeys(data, {"class", "fields"}, ctx, where);
  const auto className = read<std::string>(data, "class", "", ctx, where);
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
