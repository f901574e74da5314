// References held by components kept across scene changes must not outlive their targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "tests/support/TempFolder.h"

namespace {

// Checks that references held by a surviving component become null once their targets are gone,
// whether held in a field, a list or a static. Keeper binds each of these kinds and asks to
// outlive its scene; Fixture writes scene A with two Keepers and scene B with none, then builds an
// engine over them. Both tests start the engine, run a frame, remove something by a scene change
// or a destroy, and look again after one more frame.
class Keeper : public engine::Component {
 public:
  static inline Keeper* Instance = nullptr;
  engine::SceneObject* panel = nullptr;
  engine::TextRef label;
  std::vector<engine::SceneObject*> markers;
  engine::SceneObject* own = nullptr;

  static void bind(engine::Binder<Keeper>& b) {
    b.field("panel", &Keeper::panel)
        .field("label", &Keeper::label)
        .field("markers", &Keeper::markers)
        .field("own", &Keeper::own)
        .staticField("Instance", &Keeper::Instance)
        .resetStatics([] { Instance = nullptr; });
  }
  void onCreate() override {
    // Both Keepers in scene A pass here, so Instance ends up as the one created last.
    Instance = this;
    engine().keepAcrossScenes(object());
  }
};

class Plain : public engine::Component {
 public:
  static void bind(engine::Binder<Plain>&) {}
};

struct Fixture {
  testsupport::TempFolder temp{"refs"};
  const std::filesystem::path dir = temp.path();
  engine::ClassRegistry registry;
  engine::Log log;
  std::unique_ptr<engine::Engine> engine;

  Fixture() {
    std::filesystem::create_directories(dir / "assets/scenes");
    // Keep refers both to Panel, a separate root that stays behind, and to its own child Own,
    // which travels with it. Doomed is a Keeper with no fields set.
    write("A.json", R"({"objects": [
      {"name": "Keep", "components": [{"class": "Keeper", "fields": {
         "panel": "Panel", "label": "Panel/Label", "markers": ["Panel", "Keep/Own"], "own": "Keep/Own"}}],
       "children": [{"name": "Own"}]},
      {"name": "Panel", "children": [{"name": "Label", "ui": {"kind": "text"}}]},
      {"name": "Doomed", "components": [{"class": "Keeper"}]}]})");
    write("B.json", R"({"objects": [{"name": "Other", "components": [{"class": "Plain"}]}]})");
    registry.add<Keeper>("Keeper");
    registry.add<Plain>("Plain");
    log.setStderr(false);
    engine = std::make_unique<engine::Engine>(
        registry, log,
        engine::EngineSettings{dir / "assets", dir / "data", {{"A", "A.json"}, {"B", "B.json"}}});
  }
  // Takes the engine down while the registry, the log and the folder it was given still exist.
  ~Fixture() { engine.reset(); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / "assets/scenes" / name) << text;
  }
};

TEST(EngineReferences, KeptComponentLosesReferencesIntoTheSceneItLeft) {
  Fixture f;
  f.engine->start();
  f.engine->runFrame();
  auto keepers = f.engine->components("Keeper");
  ASSERT_EQ(keepers.size(), 2u);
  // Relies on Keep coming first, as in the scene data. Doomed has no panel, so the next check
  // would fail on it.
  auto* keeper = static_cast<Keeper*>(keepers[0]);
  ASSERT_NE(keeper->panel, nullptr);

  f.engine->scenes().load("B");
  f.engine->runFrame();

  ASSERT_EQ(f.engine->scenes().activeSceneName(), "B");
  // Both keepers asked to be kept; the first is the one the test follows.
  EXPECT_EQ(keeper->panel, nullptr);
  EXPECT_FALSE(keeper->label);
  // The list keeps its length: a lost element turns null in place, so index 1 is still Keep/Own.
  ASSERT_EQ(keeper->markers.size(), 2u);
  EXPECT_EQ(keeper->markers[0], nullptr);
  // What travels with the kept object stays reachable.
  EXPECT_NE(keeper->markers[1], nullptr);
  EXPECT_NE(keeper->own, nullptr);
}

TEST(EngineReferences, ClassWideReferenceToADestroyedComponentReadsAsNone) {
  Fixture f;
  f.engine->start();
  f.engine->runFrame();
  ASSERT_NE(Keeper::Instance, nullptr);
  // Having asked to be kept across scenes does not exempt the object from an explicit destroy.
  f.engine->destroy(Keeper::Instance->object());
  f.engine->runFrame();
  EXPECT_EQ(Keeper::Instance, nullptr);
}

}  // namespace
