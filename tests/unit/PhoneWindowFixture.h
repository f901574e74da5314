/*
 * Starts the game host on the real assets with a data folder of the test's own, then opens an
 * offscreen SDL surface, wraps it in a scripted platform and gives that to the window. Tests reach
 * the script through `platform_` and inspect the running scenes through `object`, which throws on
 * an unknown path instead of returning null.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"

namespace window {

// The whole game in a phone-sized offscreen window (844 x 390), its events scripted: for tests that
// play the real screens through the window's own input.
class PhoneWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = BUSGAME_SOURCE_DIR;
    settings.dataDir = folder_.data();
    settings.logToStderr = false;
    host_ = std::make_unique<host::GameHost>(std::move(settings), host::gameModules());
    host_->start();
    PlatformOptions options;
    options.offscreen = true;
    options.width = 844;
    options.height = 390;
    std::string problem;
    std::unique_ptr<Platform> surface = openSdlPlatform(options, problem);
    ASSERT_TRUE(surface) << problem;
    auto scripted = std::make_unique<testsupport::ScriptedPlatform>(std::move(surface));
    // Taken before the move below gives ownership away, so this pointer must not be used once the
    // window is gone.
    platform_ = scripted.get();
    window_ = GameWindow::open(std::move(scripted), false, problem);
    ASSERT_TRUE(window_) << problem;
  }

  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = host_->engine().scenes().findObject(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }

  // Declared first to be destroyed last: the window closes, then the host, while the folder still
  // exists.
  testworld::TestFolder folder_;
  std::unique_ptr<host::GameHost> host_;
  testsupport::ScriptedPlatform* platform_ = nullptr;
  std::unique_ptr<GameWindow> window_;
};

}  // namespace window
