// The busiest route level drawn offscreen: its hundreds of trees, people, planks and posts go to the
// GPU in a few dozen instanced draws, and the graphics quality level decides how much scenery is drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"

namespace window {
namespace {

TEST(WorldBatchTest, TheLevelWithTheLongBridgeDrawsInFewCallsAndThinsOutOnLowQuality) {
  testworld::TestFolder folder;
  host::GameHostSettings settings = host::GameHostSettings::forGame();
  settings.assets = BUSGAME_SOURCE_DIR;
  settings.dataDir = folder.data();
  settings.logToStderr = false;
  host::GameHost host(std::move(settings), host::gameModules());
  host.start();
  PlatformOptions options;
  options.offscreen = true;
  options.width = 1280;
  options.height = 720;
  std::string problem;
  std::unique_ptr<GameWindow> window = GameWindow::open(options, problem);
  ASSERT_TRUE(window) << problem;
  engine::Engine& engine = host.engine();
  engine.store().write("OffRoadMode", 2);  // thirty hinged planks, the longest bridge of the city
  engine.scenes().load("HolderBus");
  host.runFrame();
  host.runFrame();
  ASSERT_EQ(engine.scenes().activeSceneName(), "HolderBus");
  // Seen from behind the bus down the road, as when driving.
  engine::SceneObject* intro = engine.scenes().findObject("Canvas/Intro/Intro2");
  engine::SceneObject* chase = engine.scenes().findObject("VehicleCamera");
  ASSERT_TRUE(intro && chase);
  intro->setActive(false);
  chase->setActive(true);

  const int levels = static_cast<int>(engine.graphics().qualityLevels().size());
  engine.graphics().setQualityLevel(levels - 1);
  window->capture(engine, 1280, 720);
  const WorldStats rich = window->worldStats();
  engine.graphics().setQualityLevel(0);
  window->capture(engine, 1280, 720);
  const WorldStats cheap = window->worldStats();

  EXPECT_GT(rich.objects, 500) << "the level is dressed";
  // One draw for each kind of mesh and texture, not one for each object.
  EXPECT_LT(rich.drawCalls, 90);
  EXPECT_LT(rich.drawCalls * 8, rich.objects);
  EXPECT_LT(cheap.objects * 2, rich.objects) << "the lowest level leaves most scenery out";
  EXPECT_LE(cheap.drawCalls, rich.drawCalls);
}

}  // namespace
}  // namespace window
