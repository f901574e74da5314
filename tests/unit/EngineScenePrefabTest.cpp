// Scene prefabs: an instance builds exactly the tree written out in its place would, with its
// overrides; bad instances and bad prefabs are refused with the file, the place and the reason, and a
// fault inside a prefab also names the chain of instances that led to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A prefab file (or, when the text starts with "->", a symbolic link to what follows) under scenes/.
struct PrefabFile {
  // Taken relative to scenes(), so "prefabs/A.json" lands in scenes/prefabs/A.json. The
  // constructor of PrefabWorld makes the "prefabs" folder, which is why the cases keep their files
  // there.
  std::string path;
  // Written to the file unchanged, so a case can hold broken JSON on purpose. After "->" a
  // relative target counts from the link's own folder: "->Ring.json" in prefabs/RingLink.json
  // means prefabs/Ring.json.
  std::string text;
};

// A test first puts its prefabs on disk with write() and then loads a scene that names them with
// build(). The prefab files have to be there by then, since a prefab that cannot be read is a
// fault of its own ("cannot read prefab").
class PrefabWorld : public ProbeWorld {
 public:
  // The folder must exist before write() runs, because create_symlink does not make parent
  // folders. It also gives the "PrefabIsAFolder" case a real folder to name as its prefab.
  PrefabWorld() : ProbeWorld({}) { fs::create_directories(scenes() / "prefabs"); }

  // Both the files written and the file names expected in error messages are built from this one
  // path, so the two agree wherever the test folder lies.
  fs::path scenes() const { return folder().assets() / "scenes"; }
  // Each path may be listed once with a link text: create_symlink throws when something already
  // stands at the link's path.
  void write(const std::vector<PrefabFile>& files) const {
    for (const auto& f : files) {
      // No JSON text can begin with "->", since a minus sign there must be followed by a digit, so
      // the marker cannot be mistaken for a prefab, not even a malformed one.
      if (f.text.starts_with("->")) {
        // substr(2) drops the arrow. The target is stored as given and is not checked here:
        // "->../../config/fields.json" in scenes/prefabs climbs to the assets folder and leads to
        // config/fields.json beside scenes.
        fs::create_symlink(f.text.substr(2), scenes() / f.path);
      } else {
        testworld::TestFolder::write(scenes() / f.path, f.text);
      }
    }
  }
  // Builds scene "Case" holding `scene` on a fresh root.
  std::unique_ptr<SceneObject> build(const std::string& scene, bool live = false) {
    // The scene has the same name in each call, so the refusal cases can expect "Case.json" as the
    // file of a fault in the scene's own text.
    writeScene("Case", scene);
    // The root has an empty name and does not show in object paths: a child of "Bridge" is
    // "Bridge/Plank7" in messages and in find().
    auto root = std::make_unique<SceneObject>(engine(), "");
    // A SceneDataError thrown here passes through to the caller, and the unique_ptr frees the
    // partly built tree on the way. The loader itself is a temporary and is gone before the tree
    // is handed back.
    SceneLoader(engine()).build(sceneFile("Case"), *root, live);
    // The caller owns the tree. It was made with this world's engine, so declare the world before
    // the variable that holds the root; then the tree is destroyed first.
    return root;
  }
};

// Everything of a built tree that the game, the physics or the window could tell apart.
json dump(const SceneObject& o) {
  // The numbers go in unrounded and are compared without a tolerance, so both trees must arrive at
  // exactly the same values.
  auto vec = [](Vec3 v) { return json::array({v.x, v.y, v.z}); };
  // Two separately built trees never share addresses, so a reference is compared by the path of
  // the object it points to. A null reference becomes JSON null, which differs from any path text.
  auto path = [](const SceneObject* p) { return p ? json(p->path()) : json(nullptr); };
  // These keys are in the dump of each object. The optional parts below add their key only when
  // the object has the part, so a missing body and a body with default values do not compare
  // equal.
  json out = {{"path", o.path()},
              {"tag", o.tag},
              {"active", o.activeSelf()},
              {"position", vec(o.position())},
              {"rotation", vec(o.rotation())}};
  // A braced list whose items are not all name and value pairs becomes a JSON array, so the parts
  // below compare by position. Give both trees' values in the same place when adding an item.
  if (o.visual) {
    const Visual& v = *o.visual;
    out["visual"] = {kShapeNames.word(v.shape),
                     vec(v.size),
                     v.color.r,
                     v.color.g,
                     v.color.b,
                     v.color.a,
                     v.texture,
                     v.material,
                     v.taper,
                     v.detail};
  }
  if (o.body) {
    // Starting from an explicit empty array makes a body without joints dump as [] and not as
    // null.
    json joints = json::array();
    // The joint's target goes in as a path, which shows that "Ground", named inside a prefab, was
    // found in the scene around the instance and not under the instance.
    for (const Joint& j : o.body->joints) joints.push_back({path(j.to), vec(j.anchor), j.axis.has_value()});
    out["body"] = {kShapeNames.word(o.body->shape), vec(o.body->size), o.body->mass, joints};
  }
  if (o.trigger) out["trigger"] = {kShapeNames.word(o.trigger->shape), vec(o.trigger->size)};
  if (o.walker) out["walker"] = {o.walker->speed, path(o.walker->view)};
  if (o.ui) {
    json calls = json::array();
    // The call is dumped by the names it was bound with. In the stop scene this has to come out as
    // "Hub", "Probe", "Ping" for the button of either stop.
    for (const BoundCall& c : o.ui->onClick) calls.push_back({c.objectPath, c.className, c.operation});
    out["ui"] = {kUiKindNames.word(o.ui->kind), o.ui->rect.x, o.ui->rect.width, o.ui->text, calls};
  }
  if (o.camera) out["camera"] = {o.camera->priority, path(o.camera->targetObject), o.camera->views.size()};
  if (o.sound) out["sound"] = {o.sound->clip, o.sound->volume, o.sound->enabled()};
  if (o.vehicle) out["vehicle"] = {o.vehicle->cameraViews, o.vehicle->drive.topSpeed};
  json components = json::array();
  // Components form an array and keep their order, so the same components in another order count
  // as a difference.
  for (const auto& c : o.components()) {
    json fields = json::object();
    // The fields come from the class's own field list, so a field added to a class is compared
    // without a change here. The JSON object sorts its keys, so the order of the fields in the
    // list does not matter.
    for (const FieldInfo& f : c->classInfo().fields) fields[f.name] = f.encode(c.get());
    // Pushed onto an array, this two-item list stays one entry, such as ["Probe", {...}]. On a
    // JSON object the same call would add a key instead.
    components.push_back({c->className(), fields});
  }
  out["components"] = components;
  json children = json::array();
  // The recursion walks the children in their order in the tree, so an appended child that landed
  // before the prefab's own children would show as a difference.
  for (const auto& child : o.children()) children.push_back(dump(*child));
  out["children"] = children;
  return out;
}

// A bus stop: a sign with a button that calls the scene's "Hub", a post with a body held to the
// scene's "Ground", and a nested instance of a lamp with a shade appended.
const std::vector<PrefabFile> kStop = {
    {"prefabs/Lamp.json", R"({"object": {"name": "Lamp", "position": [0, 3, 0],
        "visual": {"shape": "cylinder", "size": [0.2, 3, 0.2], "color": "#aabbcc", "taper": 0.5},
        "components": [{"class": "Probe", "fields": {"label": "lamp", "target": "Hub"}}],
        "children": [{"name": "Bulb", "sound": {"clip": "hum", "volume": 0.5},
                      "components": [{"class": "Probe", "fields": {"label": "bulb"}}]}]}})"},
    {"prefabs/Stop.json", R"({"object": {"name": "Stop", "tag": "Stop", "rotation": [0, 90, 0],
        "components": [{"class": "Probe", "fields": {"label": "stop", "keep": false}}, {"class": "Other"}],
        "children": [
          {"name": "Sign", "ui": {"kind": "button", "text": "Go",
             "onClick": {"object": "Hub", "class": "Probe", "op": "Ping"}}},
          {"name": "Post", "body": {"shape": "box", "size": [0.3, 2, 0.3], "mass": 0,
             "joints": [{"to": "Ground", "anchor": [0, -1, 0]}]},
           "components": [{"class": "Probe", "fields": {"label": "post", "target": "Ground"}}]},
          {"instance": "prefabs/Lamp.json", "position": [1, 3, 0],
           "set": {"Bulb": {"Probe": {"label": "lit"}}},
           "children": [{"name": "Shade", "components": [{"class": "Probe", "fields": {"label": "shade"}}]}]}]}})"},
};

// Stop1 gives a position and keeps the prefab's rotation of 90 degrees; Stop2 gives a rotation of
// 180 that replaces it. The "./" in the second path must lead to the same prefab. Lamp/Bulb ends
// with label "lit" from Stop.json's set and target "Stop1/Sign" from this one, so sets merge field
// by field. Lamp/Shade can be set here although an instance appended it, because that instance is
// inside Stop.json.
const char* kStopsAsInstances = R"({"objects": [
    {"name": "Hub", "components": [{"class": "Probe", "fields": {"label": "hub"}}]},
    {"name": "Ground", "body": {"shape": "plane", "size": [50, 0, 50], "mass": 0}},
    {"instance": "prefabs/Stop.json", "name": "Stop1", "position": [10, 0, 5]},
    {"instance": "prefabs/./Stop.json", "name": "Stop2", "rotation": [0, 180, 0], "active": false,
     "set": {"": {"Probe": {"label": "second", "keep": true}},
             "Lamp/Bulb": {"Probe": {"target": "Stop1/Sign"}}, "Lamp/Shade": {"Probe": {"label": "shaded"}}},
     "children": [{"name": "Bench", "components": [{"class": "Probe", "fields": {"label": "bench"}}]},
                  {"instance": "prefabs/Lamp.json", "name": "Lamp2"}]}]})";

// The same scene with every instance written out by hand.
const char* kStopsWrittenOut = R"({"objects": [
    {"name": "Hub", "components": [{"class": "Probe", "fields": {"label": "hub"}}]},
    {"name": "Ground", "body": {"shape": "plane", "size": [50, 0, 50], "mass": 0}},
    {"name": "Stop1", "tag": "Stop", "position": [10, 0, 5], "rotation": [0, 90, 0],
     "components": [{"class": "Probe", "fields": {"label": "stop", "keep": false}}, {"class": "Other"}],
     "children": [
       {"name": "Sign", "ui": {"kind": "button", "text": "Go",
          "onClick": {"object": "Hub", "class": "Probe", "op": "Ping"}}},
       {"name": "Post", "body": {"shape": "box", "size": [0.3, 2, 0.3], "mass": 0,
          "joints": [{"to": "Ground", "anchor": [0, -1, 0]}]},
        "components": [{"class": "Probe", "fields": {"label": "post", "target": "Ground"}}]},
       {"name": "Lamp", "position": [1, 3, 0],
        "visual": {"shape": "cylinder", "size": [0.2, 3, 0.2], "color": "#aabbcc", "taper": 0.5},
        "components": [{"class": "Probe", "fields": {"label": "lamp", "target": "Hub"}}],
        "children": [{"name": "Bulb", "sound": {"clip": "hum", "volume": 0.5},
                      "components": [{"class": "Probe", "fields": {"label": "lit"}}]},
                     {"name": "Shade", "components": [{"class": "Probe", "fields": {"label": "shade"}}]}]}]},
    {"name": "Stop2", "tag": "Stop", "rotation": [0, 180, 0], "active": false,
     "components": [{"class": "Probe", "fields": {"label": "second", "keep": true}}, {"class": "Other"}],
     "children": [
       {"name": "Sign", "ui": {"kind": "button", "text": "Go",
          "onClick": {"object": "Hub", "class": "Probe", "op": "Ping"}}},
       {"name": "Post", "body": {"shape": "box", "size": [0.3, 2, 0.3], "mass": 0,
          "joints": [{"to": "Ground", "anchor": [0, -1, 0]}]},
        "components": [{"class": "Probe", "fields": {"label": "post", "target": "Ground"}}]},
       {"name": "Lamp", "position": [1, 3, 0],
        "visual": {"shape": "cylinder", "size": [0.2, 3, 0.2], "color": "#aabbcc", "taper": 0.5},
        "components": [{"class": "Probe", "fields": {"label": "lamp", "target": "Hub"}}],
        "children": [{"name": "Bulb", "sound": {"clip": "hum", "volume": 0.5},
                      "components": [{"class": "Probe", "fields": {"label": "lit", "target": "Stop1/Sign"}}]},
                     {"name": "Shade", "components": [{"class": "Probe", "fields": {"label": "shaded"}}]}]},
       {"name": "Bench", "components": [{"class": "Probe", "fields": {"label": "bench"}}]},
       {"name": "Lamp2", "position": [0, 3, 0],
        "visual": {"shape": "cylinder", "size": [0.2, 3, 0.2], "color": "#aabbcc", "taper": 0.5},
        "components": [{"class": "Probe", "fields": {"label": "lamp", "target": "Hub"}}],
        "children": [{"name": "Bulb", "sound": {"clip": "hum", "volume": 0.5},
                      "components": [{"class": "Probe", "fields": {"label": "bulb"}}]}]}]}]})";

// Each mode loads the two scenes with the same prefabs on disk and compares their dumps. The
// written-out scene is the hand-made expectation, so a change to kStop has to be carried over into
// it.
TEST(ScenePrefabTest, InstancesBuildTheTreeWrittenOutInTheirPlace) {
  for (const bool live : {false, true}) {
    // Adds the mode to a failure message, since the same checks run twice.
    SCOPED_TRACE(live ? "live" : "checked only");
    // Each mode gets a new world, so nothing that the first pass left in the engine or on disk can
    // affect the second.
    PrefabWorld world;
    world.write(kStop);
    // The tree lives only until the end of this statement. That is enough, because dump() copies
    // values and paths and keeps no pointer into the tree.
    const json built = dump(*world.build(kStopsAsInstances, live));
    const json written = dump(*world.build(kStopsWrittenOut, live));
    // A plain EXPECT lets the size checks below run as well, and both dumps are printed so that
    // they can be compared by eye.
    EXPECT_EQ(built, written) << built.dump(1) << "\n---\n" << written.dump(1);
    // A difference the dump would show is not hidden by both trees being empty.
    ASSERT_EQ(built["children"].size(), 4u);
    // The four top objects are Hub, Ground, Stop1 and Stop2, and the five children of Stop2 are
    // Sign, Post, Lamp, Bench and Lamp2. The size check above must be an ASSERT, because indexing
    // a const array past its end is undefined.
    EXPECT_EQ(built["children"][3]["children"].size(), 5u);
  }
}

// Of the values set for one field, the play script's wins over every instance's, an outer instance's
// over an inner one's, and any instance's over the prefab's own.
TEST(ScenePrefabTest, TheOutermostSettingOfAFieldWins) {
  PrefabWorld world;
  // Leaf sets the label to "leaf" and keep to false, and Branch holds a Leaf whose label it sets
  // to "branch". Each layer writes its own text, so the label found at the end tells which layer
  // won.
  world.write({{"prefabs/Leaf.json", R"({"object": {"name": "Leaf",
                   "components": [{"class": "Probe", "fields": {"label": "leaf", "keep": false}}]}})"},
               {"prefabs/Branch.json", R"({"object": {"name": "Branch", "children": [
                   {"instance": "prefabs/Leaf.json", "set": {"": {"Probe": {"label": "branch"}}}}]}})"}});
  // Set before the build, so that it is in force while the scene loads. It names a class and a
  // field but no object, and so concerns the Probe of all three instances.
  world.engine().overrideField("Probe", "keep", true);
  // "Plain" leaves Branch as it is, "Set" overrides the Leaf inside Branch from the scene, and
  // "Alone" uses Leaf with no set at all: one instance for each depth of override.
  auto root = world.build(R"({"objects": [
      {"instance": "prefabs/Branch.json", "name": "Plain"},
      {"instance": "prefabs/Branch.json", "name": "Set", "set": {"Leaf": {"Probe": {"label": "scene", "keep": false}}}},
      {"instance": "prefabs/Leaf.json", "name": "Alone"}]})");
  // The path must name an object of the scene above, since the result of find() is used without a
  // check.
  auto probe = [&](const char* path) { return root->find(path)->getComponent<Probe>(); };
  // The scene sets nothing here, so the value from Branch.json stands over the "leaf" in
  // Leaf.json.
  EXPECT_EQ(probe("Plain/Leaf")->label, "branch");
  // Both Branch.json and the scene set this label, and the scene's instance is the outer one.
  EXPECT_EQ(probe("Set/Leaf")->label, "scene");
  EXPECT_EQ(probe("Alone")->label, "leaf");
  // Leaf.json says false, and the scene even repeats false for "Set/Leaf", so true can only come
  // from the engine's override.
  for (const char* path : {"Plain/Leaf", "Set/Leaf", "Alone"}) EXPECT_TRUE(probe(path)->keep) << path;
}

// A prefab whose object is itself an instance (a variant): the outer instance's name wins, and the
// children come in the order written out: the base's own, the variant's, the scene's.
TEST(ScenePrefabTest, AVariantOfAPrefabStacksItsOverridesUnderTheScenes) {
  PrefabWorld world;
  // Base and Variant both give a name, a position and a label, and each adds one child. That lets
  // the checks below tell a replaced value from one that was kept.
  world.write({{"prefabs/Base.json", R"({"object": {"name": "Base", "position": [1, 2, 3],
                   "components": [{"class": "Probe", "fields": {"label": "base"}}],
                   "children": [{"name": "Own"}]}})"},
               {"prefabs/Variant.json", R"({"object": {"instance": "prefabs/Base.json", "name": "Variant",
                   "position": [4, 5, 6], "set": {"": {"Probe": {"label": "variant"}}},
                   "children": [{"name": "Added"}]}})"}});
  // The scene gives only a name and one more child, so position and label have to come from the
  // variant, the next layer in.
  auto root = world.build(R"({"objects": [{"instance": "prefabs/Variant.json", "name": "Mine",
      "children": [{"name": "Extra"}]}]})");
  const SceneObject* mine = root->find("Mine");
  // An ASSERT, because the checks below use the pointer.
  ASSERT_NE(mine, nullptr);
  // Variant's position replaces Base's (1, 2, 3) as a whole; the two are not added.
  EXPECT_EQ(mine->position(), (Vec3{4, 5, 6}));
  EXPECT_EQ(mine->getComponent<Probe>()->label, "variant");
  std::vector<std::string> names;
  for (const auto& child : mine->children()) names.push_back(child->name());
  // Comparing the whole list checks the order as well as the names, and also that no child is
  // missing or doubled.
  EXPECT_EQ(names, (std::vector<std::string>{"Own", "Added", "Extra"}));
}

// One row of the refusal table: the files to write, the scene to load and the parts of the error
// to expect. The text members are bare pointers, so what they point to must live until the tests
// have run; string literals and the constants at namespace scope below do.
struct PrefabRefusal {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  // Empty when the fault is found without a prefab being written, as with a missing file or a
  // refused path.
  std::vector<PrefabFile> prefabs;
  const char* scene;
  const char* file;   // under scenes/
  // Compared whole. Keys are joined with "/", and a "/" inside a key is written "~1", so the set
  // entry "Kid/" is at "/objects/0/set/Kid~1". The entry for the instance's root has an empty key,
  // which leaves two slashes in a row: "/objects/0/set//Other".
  const char* where;  // in that file
  // A part of the message is enough, since the test searches for it within the whole reason.
  const char* reason;
  // The instance entries that led into the prefab, "FILE at PLACE > ...", files under scenes/ in {}.
  const char* chain = "";
};
// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// PrefabRefusal. Without it a failing case would be printed as raw bytes.
void PrintTo(const PrefabRefusal& c, std::ostream* os) {
  *os << c.name;
}

// Holds no state of its own. Each case builds its world inside the test body, so prefabs of one
// case cannot be seen by another.
class ScenePrefabRefusalTest : public ::testing::TestWithParam<PrefabRefusal> {};

// Loads the case's scene and takes the thrown SceneDataError apart. File and place must match
// exactly, so a fault reported against the scene instead of the prefab fails the case even when
// the reason is right.
TEST_P(ScenePrefabRefusalTest, RefusesWithFilePlaceReasonAndChain) {
  const PrefabRefusal& c = GetParam();
  PrefabWorld world;
  world.write(c.prefabs);
  // "{prefabs/A.json}" stands for the file's name as messages give it.
  auto named = [&](std::string text) {
    // Replaces one braced name per turn, starting over from the front until no "{" is left:
    // "{Case.json} at /objects/1" becomes the full path of Case.json followed by " at /objects/1".
    // This ends only if the path put in has no "{" itself.
    for (std::size_t open; (open = text.find('{')) != std::string::npos;) {
      // Each "{" in a chain needs its "}", as the lengths below are reckoned from both positions.
      const std::size_t close = text.find('}', open);
      // The length replaced counts both braces and the name taken does not: for "{A}" open is 0
      // and close is 2, so three characters go and one is looked up.
      text.replace(open, close - open + 1,
                   (world.scenes() / text.substr(open + 1, close - open - 1)).string());
    }
    return text;
  };
  try {
    world.build(c.scene);
    // Reached only when the scene loads without an error. An exception of another type is not
    // caught here, and GoogleTest reports it as a failure.
    FAIL() << "accepted";
  } catch (const SceneDataError& e) {
    // The whole path is compared as text, so the loader must name a prefab under the scenes folder
    // in the same spelling as the table does.
    EXPECT_EQ(e.file(), (world.scenes() / c.file).string());
    EXPECT_EQ(e.where(), c.where);
    EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
    // Looks at the first character, so a case that leaves the chain at its default goes to the
    // other branch. The pointer must not be null.
    if (*c.chain) {
      // The brackets at both ends are part of the search, so a chain with an entry too many or too
      // few does not match.
      EXPECT_NE(e.reason().find("(instance chain: " + named(c.chain) + ")"), std::string::npos) << e.reason();
    } else {
      // A fault in the scene's own text was not reached through a prefab, so its message must not
      // speak of a chain.
      EXPECT_EQ(e.reason().find("instance chain"), std::string::npos) << e.reason();
    }
  }
}

// The root and its child Kid each have a Probe and neither has an Other. The cases need this:
// "Other" is a known class that the object lacks, while "Nope" is no class at all.
const PrefabFile kA{"prefabs/A.json", R"({"object": {"name": "A",
    "components": [{"class": "Probe", "fields": {"label": "a"}}],
    "children": [{"name": "Kid", "components": [{"class": "Probe"}]}]}})"};

// Scene "Case" holding one instance of A with these keys added.
std::string instanceOfA(const std::string& keys) {
  // The keys are pasted in as JSON text after a comma, so they must not be empty or end with a
  // comma: "name": 3 gives {"instance": "prefabs/A.json", "name": 3}.
  return R"({"objects": [{"instance": "prefabs/A.json", )" + keys + "}]}";
}
// These texts are constants at namespace scope because the table below keeps their c_str()
// pointers. Text from a temporary would be gone by the time a case runs.
const std::string kSetNotAnObject = instanceOfA(R"("set": [])");
const std::string kSetEntryNotAnObject = instanceOfA(R"("set": {"Kid": 1})");
const std::string kSetClassNotAnObject = instanceOfA(R"("set": {"Kid": {"Probe": 1}})");
// The trailing slash leaves an empty last name, so the path itself is refused. The next one is
// well formed and fails because A has no such object.
const std::string kSetPathMalformed = instanceOfA(R"("set": {"Kid/": {}})");
const std::string kSetPathMissing = instanceOfA(R"("set": {"Kid/Grandkid": {"Probe": {"label": "x"}}})");
const std::string kSetClassMissing = instanceOfA(R"("set": {"Kid": {"Other": {}}})");
const std::string kSetRootClassMissing = instanceOfA(R"("set": {"": {"Other": {}}})");
const std::string kSetUnknownClass = instanceOfA(R"("set": {"": {"Nope": {}}})");
const std::string kSetUnknownField = instanceOfA(R"("set": {"": {"Probe": {"speed": 1}}})");
const std::string kSetWrongType = instanceOfA(R"("set": {"Kid": {"Probe": {"keep": "yes"}}})");
// The prefab is sound and the value comes from the scene, so the fault belongs to the set entry in
// Case.json and not to A.json.
const std::string kSetReferenceToNothing = instanceOfA(R"("set": {"": {"Probe": {"target": "Nowhere"}}})");
// A set reaches what the prefab holds and not the children added by the same instance, even though
// "children" stands first in the text. Fields of an added child are written in its own entry.
const std::string kSetAppendedChild = instanceOfA(
    R"("children": [{"name": "Extra", "components": [{"class": "Probe"}]}], "set": {"Extra": {"Probe": {}}})");
const std::string kNameOfTheWrongType = instanceOfA(R"("name": 3)");
const std::string kNameWithASlash = instanceOfA(R"("name": "a/b")");
const std::string kPositionOfTwo = instanceOfA(R"("position": [0, 0])");
const std::string kActiveNotAFlag = instanceOfA(R"("active": "no")");
// An ordinary object may have a tag, as Stop does in its prefab, but an instance entry may not.
const std::string kUnknownInstanceKey = instanceOfA(R"("tag": "T")");
const std::string kAppendedChildFault = instanceOfA(R"("children": [{"name": "Extra", "size": 1}])");
const std::string kAppendedChildrenNotAList = instanceOfA(R"("children": {})");
// Kid is already there from the prefab when the scene's own Kid is appended, so the fault lies at
// the appended child's name in Case.json.
const std::string kAppendedChildClash = instanceOfA(R"("children": [{"name": "Kid"}])");

// Scene "Case" with one instance of this path.
std::string instanceOf(const std::string& path) {
  // The path is pasted in as a JSON value and so brings its own quotation marks; this is how the
  // case with the number 3 can use the same helper.
  return R"({"objects": [{"instance": )" + path + "}]}";
}
const std::string kMissing = instanceOf(R"("prefabs/Gone.json")");
const std::string kEmptyPath = instanceOf(R"("")");
const std::string kAbsolute = instanceOf(R"("/etc/hostname")");
const std::string kUp = instanceOf(R"("../config/fields.json")");
// Starts inside the scenes folder and leaves it later: "prefabs/../../config" comes down to
// "../config". Looking for ".." only at the front would let it through.
const std::string kUpFromInside = instanceOf(R"("prefabs/../../config/fields.json")");
const std::string kNotAText = instanceOf("3");
// The constructor of PrefabWorld made this folder, so the path exists and what fails is reading it
// as a file.
const std::string kFolder = instanceOf(R"("prefabs")");

// Rows that end after the reason expect no chain. A chain lists the instance entries passed on the
// way in, not the place of the fault: in CycleOfTwo it names the scene and Loop1, while the fault
// is in Loop2, whose instance would open Loop1 again. In PrefabNotJson the text is 11 bytes long,
// so "byte 12" is where its end was met.
INSTANTIATE_TEST_SUITE_P(
    Faults, ScenePrefabRefusalTest,
    ::testing::Values(
        PrefabRefusal{
            "MissingPrefab", {}, kMissing.c_str(), "Case.json", "/objects/0/instance", "cannot read prefab"},
        PrefabRefusal{"EmptyPath",
                      {},
                      kEmptyPath.c_str(),
                      "Case.json",
                      "/objects/0/instance",
                      "an instance names its prefab file"},
        PrefabRefusal{
            "PathNotAText", {}, kNotAText.c_str(), "Case.json", "/objects/0/instance", "expected a text"},
        PrefabRefusal{
            "AbsolutePath", {}, kAbsolute.c_str(), "Case.json", "/objects/0/instance", "is absolute"},
        PrefabRefusal{"PathUpAndOut",
                      {},
                      kUp.c_str(),
                      "Case.json",
                      "/objects/0/instance",
                      "leads outside the scenes folder"},
        PrefabRefusal{"PathDownThenOut",
                      {},
                      kUpFromInside.c_str(),
                      "Case.json",
                      "/objects/0/instance",
                      "leads outside the scenes folder"},
        PrefabRefusal{"LinkToAFileOutside",
                      {{"prefabs/Out.json", "->../../config/fields.json"}},
                      R"({"objects": [{"instance": "prefabs/Out.json"}]})",
                      "Case.json",
                      "/objects/0/instance",
                      "outside the scenes folder (through a link)"},
        PrefabRefusal{"LinkToAFolderOutside",
                      {{"prefabs/Up", "->../.."}},
                      R"({"objects": [{"instance": "prefabs/Up/config/fields.json"}]})",
                      "Case.json",
                      "/objects/0/instance",
                      "outside the scenes folder (through a link)"},
        PrefabRefusal{
            "PrefabIsAFolder", {}, kFolder.c_str(), "Case.json", "/objects/0/instance", "cannot read prefab"},
        PrefabRefusal{"UnknownInstanceKey",
                      {kA},
                      kUnknownInstanceKey.c_str(),
                      "Case.json",
                      "/objects/0/tag",
                      "unknown key \"tag\""},
        PrefabRefusal{"PrefabNotJson",
                      {{"prefabs/Bad.json", R"({"object": )"}},
                      R"({"objects": [{"instance": "prefabs/Bad.json"}]})",
                      "prefabs/Bad.json",
                      "byte 12",
                      "not valid JSON",
                      "{Case.json} at /objects/0"},
        PrefabRefusal{"PrefabNotAnObject",
                      {{"prefabs/List.json", "[1]"}},
                      R"({"objects": [{"instance": "prefabs/List.json"}]})",
                      "prefabs/List.json",
                      "",
                      "expected {\"object\": {...}}",
                      "{Case.json} at /objects/0"},
        PrefabRefusal{"PrefabWithoutItsObject",
                      {{"prefabs/Empty.json", "{}"}},
                      R"({"objects": [{"instance": "prefabs/Empty.json"}]})",
                      "prefabs/Empty.json",
                      "/object",
                      "one object tree",
                      "{Case.json} at /objects/0"},
        PrefabRefusal{"PrefabWithASceneKey",
                      {{"prefabs/Scene.json", R"({"object": {"name": "A"}, "objects": []})"}},
                      R"({"objects": [{"instance": "prefabs/Scene.json"}]})",
                      "prefabs/Scene.json",
                      "/objects",
                      "unknown key \"objects\"",
                      "{Case.json} at /objects/0"},
        PrefabRefusal{"FaultInsideAPrefab",
                      {{"prefabs/Sized.json", R"({"object": {"name": "A", "size": 1}})"}},
                      R"({"objects": [{"instance": "prefabs/Sized.json"}]})",
                      "prefabs/Sized.json",
                      "/object/size",
                      "unknown key \"size\"",
                      "{Case.json} at /objects/0"},
        PrefabRefusal{"FaultTwoPrefabsDown",
                      {{"prefabs/Outer.json", R"({"object": {"name": "O", "children": [{"name": "X"},
                           {"instance": "prefabs/Inner.json"}]}})"},
                       {"prefabs/Inner.json", R"({"object": {"name": "I",
                           "components": [{"class": "Probe", "fields": {"label": 5}}]}})"}},
                      R"({"objects": [{"name": "First"}, {"instance": "prefabs/Outer.json"}]})",
                      "prefabs/Inner.json",
                      "/object/components/0/fields/label",
                      "expected a text, found 5",
                      "{Case.json} at /objects/1 > {prefabs/Outer.json} at /object/children/1"},
        // A prefab's place does not say which of its instances is at fault: the object's path does.
        PrefabRefusal{"HostileMassInAPrefab",
                      {{"prefabs/Plank.json", R"({"object": {"name": "P", "body": {"mass": 1e30}}})"}},
                      R"({"objects": [{"name": "Bridge", "children": [{"instance": "prefabs/Plank.json",
                                                                         "name": "Plank7"}]}]})",
                      "prefabs/Plank.json",
                      "/object/body/mass",
                      "mass of \"Bridge/Plank7\" is 0, or from 0.1 to 100000 kg",
                      "{Case.json} at /objects/0/children/0"},
        PrefabRefusal{"InstancePlacedFarOut",
                      {{"prefabs/Plank.json", R"({"object": {"name": "P", "body": {}}})"}},
                      R"({"objects": [{"instance": "prefabs/Plank.json", "name": "Plank7",
                                       "position": [0, 0, -2e5]}]})",
                      "Case.json",
                      "/objects/0/position/2",
                      "position of \"Plank7\" is from -100000 to 100000 m"},
        PrefabRefusal{"ReferenceFromAPrefabToNothing",
                      {{"prefabs/Ref.json", R"({"object": {"name": "R",
                           "components": [{"class": "Probe", "fields": {"target": "Nowhere"}}]}})"}},
                      R"({"objects": [{"instance": "prefabs/Ref.json"}]})",
                      "prefabs/Ref.json",
                      "/object/components/0/fields/target",
                      "no object \"Nowhere\" in the scene",
                      "{Case.json} at /objects/0"},
        PrefabRefusal{"CycleOfTwo",
                      {{"prefabs/Loop1.json",
                        R"({"object": {"name": "L1", "children": [{"instance": "prefabs/Loop2.json"}]}})"},
                       {"prefabs/Loop2.json",
                        R"({"object": {"name": "L2", "children": [{"instance": "prefabs/Loop1.json"}]}})"}},
                      R"({"objects": [{"instance": "prefabs/Loop1.json"}]})",
                      "prefabs/Loop2.json",
                      "/object/children/0/instance",
                      "a cycle of instances",
                      "{Case.json} at /objects/0 > {prefabs/Loop1.json} at /object/children/0"},
        PrefabRefusal{"PrefabInstancingItself",
                      {{"prefabs/Self.json",
                        R"({"object": {"name": "S", "children": [{"instance": "prefabs/Self.json"}]}})"}},
                      R"({"objects": [{"instance": "prefabs/Self.json"}]})",
                      "prefabs/Self.json",
                      "/object/children/0/instance",
                      "a cycle of instances",
                      "{Case.json} at /objects/0"},
        PrefabRefusal{"CycleThroughALink",
                      {{"prefabs/Ring.json",
                        R"({"object": {"name": "R", "children": [{"instance": "prefabs/RingLink.json"}]}})"},
                       {"prefabs/RingLink.json", "->Ring.json"}},
                      R"({"objects": [{"instance": "prefabs/Ring.json"}]})",
                      "prefabs/Ring.json",
                      "/object/children/0/instance",
                      "a cycle of instances",
                      "{Case.json} at /objects/0"},
        PrefabRefusal{"TwoInstancesOfOneNameSideBySide",
                      {kA},
                      R"({"objects": [{"instance": "prefabs/A.json"}, {"instance": "prefabs/A.json"}]})",
                      "prefabs/A.json",
                      "/object/name",
                      "a sibling is already named \"A\"",
                      "{Case.json} at /objects/1"},
        PrefabRefusal{"NameOfTheWrongType",
                      {kA},
                      kNameOfTheWrongType.c_str(),
                      "Case.json",
                      "/objects/0/name",
                      "expected a text"},
        PrefabRefusal{"NameWithASlash",
                      {kA},
                      kNameWithASlash.c_str(),
                      "Case.json",
                      "/objects/0/name",
                      "a name without '/'"},
        PrefabRefusal{"PositionOfTwoNumbers",
                      {kA},
                      kPositionOfTwo.c_str(),
                      "Case.json",
                      "/objects/0/position",
                      "expected three numbers"},
        PrefabRefusal{"ActiveNotAFlag",
                      {kA},
                      kActiveNotAFlag.c_str(),
                      "Case.json",
                      "/objects/0/active",
                      "expected a boolean"},
        PrefabRefusal{"SetNotAnObject",
                      {kA},
                      kSetNotAnObject.c_str(),
                      "Case.json",
                      "/objects/0/set",
                      "expected an object of component field values"},
        PrefabRefusal{"SetEntryNotAnObject",
                      {kA},
                      kSetEntryNotAnObject.c_str(),
                      "Case.json",
                      "/objects/0/set/Kid",
                      "by component class"},
        PrefabRefusal{"SetClassNotAnObject",
                      {kA},
                      kSetClassNotAnObject.c_str(),
                      "Case.json",
                      "/objects/0/set/Kid/Probe",
                      "expected an object of field values"},
        PrefabRefusal{"SetPathMalformed",
                      {kA},
                      kSetPathMalformed.c_str(),
                      "Case.json",
                      "/objects/0/set/Kid~1",
                      "a path of object names"},
        PrefabRefusal{"SetPathNamesNoObject",
                      {kA},
                      kSetPathMissing.c_str(),
                      "Case.json",
                      "/objects/0/set/Kid~1Grandkid",
                      "no object \"Kid/Grandkid\" in the instance of"},
        PrefabRefusal{"SetClassTheObjectLacks",
                      {kA},
                      kSetClassMissing.c_str(),
                      "Case.json",
                      "/objects/0/set/Kid/Other",
                      "object \"Kid\" of the instance of"},
        PrefabRefusal{"SetClassTheRootLacks",
                      {kA},
                      kSetRootClassMissing.c_str(),
                      "Case.json",
                      "/objects/0/set//Other",
                      "the instance's root of the instance of"},
        PrefabRefusal{"SetUnknownClass",
                      {kA},
                      kSetUnknownClass.c_str(),
                      "Case.json",
                      "/objects/0/set//Nope",
                      "unknown component class \"Nope\""},
        PrefabRefusal{"SetUnknownField",
                      {kA},
                      kSetUnknownField.c_str(),
                      "Case.json",
                      "/objects/0/set//Probe/speed",
                      "Probe has no field \"speed\""},
        PrefabRefusal{"SetValueOfTheWrongType",
                      {kA},
                      kSetWrongType.c_str(),
                      "Case.json",
                      "/objects/0/set/Kid/Probe/keep",
                      "expected a boolean, found \"yes\""},
        PrefabRefusal{"SetReferenceToNothing",
                      {kA},
                      kSetReferenceToNothing.c_str(),
                      "Case.json",
                      "/objects/0/set//Probe/target",
                      "no object \"Nowhere\" in the scene"},
        PrefabRefusal{"SetReachesNoAppendedChild",
                      {kA},
                      kSetAppendedChild.c_str(),
                      "Case.json",
                      "/objects/0/set/Extra",
                      "no object \"Extra\""},
        PrefabRefusal{"FaultInAnAppendedChild",
                      {kA},
                      kAppendedChildFault.c_str(),
                      "Case.json",
                      "/objects/0/children/0/size",
                      "unknown key \"size\""},
        PrefabRefusal{"AppendedChildrenNotAList",
                      {kA},
                      kAppendedChildrenNotAList.c_str(),
                      "Case.json",
                      "/objects/0/children",
                      "expected an array"},
        PrefabRefusal{"AppendedChildNamedAsThePrefabsOwn",
                      {kA},
                      kAppendedChildClash.c_str(),
                      "Case.json",
                      "/objects/0/children/0/name",
                      "a sibling is already named \"Kid\""}),
    [](const auto& param) { return std::string(param.param.name); });

// Instances of instances multiply: the nesting and the number of objects are bounded, so that a small
// file cannot fill the stack or the memory.
TEST(ScenePrefabTest, NestingAndTheNumberOfObjectsAreBounded) {
  {
    PrefabWorld world;
    std::vector<PrefabFile> chain;
    // The loop includes the bound, so there is one file more than may nest: with the 16 of the
    // message these are D0 to D16, 17 instances one inside the other.
    for (std::size_t i = 0; i <= SceneLoader::kMaxInstanceDepth; ++i) {
      // Each file holds an instance of the next, so D0 has "prefabs/D1.json" as its child. The
      // last one has no child, so the chain is complete and the depth is its only fault, not a
      // missing file.
      const std::string next =
          i < SceneLoader::kMaxInstanceDepth
              ? std::string(R"(, "children": [{"instance": "prefabs/D)") + std::to_string(i + 1) + ".json\"}]"
              : "";
      chain.push_back({"prefabs/D" + std::to_string(i) + ".json",
                       std::string(R"({"object": {"name": "D)") + std::to_string(i) + "\"" + next + "}}"});
    }
    // The files must all be on disk before the scene names D0, since loading it leads on to the
    // others.
    world.write(chain);
    try {
      world.build(R"({"objects": [{"instance": "prefabs/D0.json"}]})");
      FAIL() << "accepted";
    } catch (const SceneDataError& e) {
      // The number is written out in the expected text, so a change of kMaxInstanceDepth needs a
      // change here too.
      EXPECT_NE(e.reason().find("instances nest at most 16 deep"), std::string::npos) << e.reason();
    }
  }
  {
    // 64 instances of 64 instances of 65 objects: past the bound, in a few lines.
    PrefabWorld world;
    // Few holds 1 + 64 = 65 objects and Many holds 1 + 64 * 65 = 4161, so 64 of Many make 266304,
    // past the bound of 262144. The innermost children alone are 64 * 64 * 64 = 262144, exactly
    // the bound; the objects that hold them tip it over.
    std::string kids, copies;
    for (int i = 0; i < 64; ++i) {
      // The index keeps the names apart, because two siblings of one name would be refused before
      // the count is reached. The comma goes before each entry but the first, to keep the JSON
      // valid.
      kids += std::string(i ? ", " : "") + R"({"name": "K)" + std::to_string(i) + "\"}";
      copies += std::string(i ? ", " : "") + R"({"instance": "prefabs/Few.json", "name": "C)" +
                std::to_string(i) + "\"}";
    }
    // Instances nest only two deep here, Many and then Few, so the limit on depth cannot be what
    // refuses this scene.
    world.write(
        {{"prefabs/Few.json", std::string(R"({"object": {"name": "Few", "children": [)") + kids + "]}}"},
         {"prefabs/Many.json",
          std::string(R"({"object": {"name": "Many", "children": [)") + copies + "]}}"}});
    std::string scene = R"({"objects": [)";
    // Each copy of Many again needs its own name, since the copies are siblings at the top of the
    // scene.
    for (int i = 0; i < 64; ++i)
      scene += std::string(i ? ", " : "") + R"({"instance": "prefabs/Many.json", "name": "M)" +
               std::to_string(i) + "\"}";
    try {
      // The closing brackets are added here, which completes the text begun before the loop.
      world.build(scene + "]}");
      FAIL() << "accepted";
    } catch (const SceneDataError& e) {
      EXPECT_NE(e.reason().find("a scene holds at most 262144 objects"), std::string::npos) << e.reason();
    }
  }
}

}  // namespace
}  // namespace engine::testing
