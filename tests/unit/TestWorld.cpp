#include "tests/unit/TestWorld.h"

#include <cmath>
#include <stdexcept>

#include "game/GameClasses.h"
#include "game/shell/SceneList.h"

namespace testworld {

namespace {

// "test-<suite>.<test>" with the parameter's slash made safe for a file name, so a folder left behind
// says whose it was.
std::string folderName() {
  std::string name = "test";
  // Outside a running test there is no test info, and the name stays plain "test".
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    name += std::string("-") + info->test_suite_name() + "." + info->name();
  }
  for (char& c : name) c = (c == '/') ? '_' : c;
  return name;
}

}  // namespace

TestFolder::TestFolder() : root_(folderName()) {
  std::filesystem::create_directories(assets() / "scenes");
  std::filesystem::create_directories(assets() / "config");
  std::filesystem::create_directories(data());
  // Puts an empty object in fields.json, so the file is there even when a test writes no fields.
  writeFields(nlohmann::json::object());
}

void TestFolder::writeScene(const std::string& file, const SceneText& scene) const {
  write(assets() / "scenes" / file, scene.text);
}

void TestFolder::writeFields(const nlohmann::json& fields) const {
  write(assets() / "config" / "fields.json", fields.dump(2));
}

void TestFolder::write(const std::filesystem::path& file, const std::string& text) {
  testsupport::TempFolder::write(file, text);
}

std::string TestFolder::read(const std::filesystem::path& file) {
  return testsupport::TempFolder::read(file);
}

WorldSetup gameScenes(std::map<std::string, SceneText> files) {
  WorldSetup setup;
  setup.sceneFiles = std::move(files);
  return setup;
}

WorldSetup startedGame(std::map<std::string, SceneText> files) {
  WorldSetup setup = gameScenes(std::move(files));
  setup.startAtOnce = true;
  return setup;
}

TestWorld::TestWorld(WorldSetup setup) : scenes_(setup.scenes ? *setup.scenes : game::sceneList()) {
  for (const auto& scene : scenes_) {
    // Looked up by scene name, not file name. A listed scene without data gets one empty object,
    // so loading it still finds a file.
    auto given = setup.sceneFiles.find(scene.name);
    folder_.writeScene(scene.file, given != setup.sceneFiles.end()
                                       ? given->second
                                       : SceneText(nlohmann::json{{"name", scene.name},
                                                                  {"objects", {{{"name", "Empty"}}}}}));
  }
  for (const auto& [name, data] : setup.sceneFiles) {
    // Given scenes that are not on the list have no file yet; one called "Bad" goes to Bad.json.
    if (!std::filesystem::exists(sceneFile(name))) writeScene(name, data);
  }
  log_.setStderr(false);
  (setup.registerClasses ? setup.registerClasses : game::registerGameClasses)(registry_);
  engine_ = std::make_unique<engine::Engine>(
      registry_, log_, engine::EngineSettings{folder_.assets(), folder_.data(), scenes_});
  // The SDKs are provided before start(), so they are in place before the game runs.
  if (setup.sdks) {
    provideAdNetwork(setup.adSettings);
    provideConsent();
    provideCrashReporter();
  }
  if (setup.startAtOnce) start();
}

TestWorld::~TestWorld() {
  // Components reach the SDKs while they go, so the engine goes first.
  engine_.reset();
  network_.reset();
  consent_.reset();
  crash_.reset();
}

void TestWorld::provideAdNetwork(const sdk::ads::SimulatedAdSettings& settings) {
  network_ = std::make_unique<sdk::ads::SimulatedAdNetwork>(settings, post());
  engine_->services().provide<sdk::ads::AdsSdk>(network_.get());
}

void TestWorld::provideConsent() {
  consent_ = std::make_unique<sdk::consent::LocalConsentModule>(folder_.data(), post());
  engine_->services().provide<sdk::consent::ConsentModule>(consent_.get());
}

void TestWorld::provideCrashReporter() {
  crash_ = std::make_unique<sdk::crash::LocalCrashReporter>(folder_.data() / "crashes");
  engine_->services().provide<sdk::crash::CrashReporter>(crash_.get());
}

void TestWorld::writeScene(const std::string& scene, const SceneText& data) {
  TestFolder::write(sceneFile(scene), data.text);
}

std::filesystem::path TestWorld::sceneFile(const std::string& scene) const {
  for (const auto& listed : scenes_) {
    if (listed.name == scene) return folder_.assets() / "scenes" / listed.file;
  }
  return folder_.assets() / "scenes" / (scene + ".json");
}

void TestWorld::start() {
  engine_->start();
}

void TestWorld::boot() {
  start();
  frame();
}

void TestWorld::frame() {
  engine_->runFrame();
  // The network follows the clock as this frame left it, plus whatever time was skipped.
  if (network_) network_->advance(engine_->clock().realTime() + networkAhead_);
  if (crash_) crash_->endFrame();
}

void TestWorld::frames(int count) {
  for (int i = 0; i < count; ++i) frame();
}

void TestWorld::seconds(double realSeconds) {
  // At 60 frames a second, rounded to the nearest: 0.5 s is 30 frames, and 0.01 s gives 0.6 and so
  // one frame.
  frames(static_cast<int>(std::lround(realSeconds * 60.0)));
}

bool TestWorld::until(const std::function<bool()>& done, int limit) {
  // Asks before each frame and once more after the last, so at most limit frames run and a
  // condition met by the last one still counts. With a limit of 0 it only asks.
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    frame();
  }
  return done();
}

void TestWorld::skipNetworkTime(double realSeconds) {
  // The skip is kept and added in every later frame; otherwise the next frame would set the
  // network's time back. The engine's clock does not move. The ad network must have been provided.
  networkAhead_ += realSeconds;
  network_->advance(engine_->clock().realTime() + networkAhead_);
}

engine::SceneObject& TestWorld::object(const std::string& path) {
  engine::SceneObject* found = engine_->scenes().findObject(path);
  if (!found) throw std::runtime_error("no object \"" + path + "\" in the scene");
  return *found;
}

bool TestWorld::logged(engine::LogLevel level, const std::string& part) const {
  for (const auto& line : log_.linesSince(0)) {
    if (line.level == level && line.text.find(part) != std::string::npos) return true;
  }
  return false;
}

std::vector<engine::LogLine> TestWorld::gameLines() const {
  std::vector<engine::LogLine> out;
  for (auto& line : log_.linesSince(0)) {
    if (line.level != engine::LogLevel::Debug) out.push_back(line);
  }
  return out;
}

std::vector<std::string> TestWorld::errors() const {
  std::vector<std::string> out;
  for (const auto& line : log_.linesSince(0)) {
    if (line.level == engine::LogLevel::Error) out.push_back(line.text);
  }
  return out;
}

int TestWorld::allRequests() const {
  int total = 0;
  for (int f = 0; f < sdk::ads::kAdFormatCount; ++f)
    total += network_->requestCount(static_cast<sdk::ads::AdFormat>(f));
  return total;
}

void TestWorld::closeAd() {
  // When closeShowing() returns false, the assertion returns before the two frames run.
  ASSERT_TRUE(network_->closeShowing());
  frames(2);
}

sdk::PostToMain TestWorld::post() {
  return [this](std::function<void()> work) {
    // Counted when the SDK reports and again when the engine runs the work, so the difference is
    // what still waits. The thread is compared at both points, which tells a report made off the
    // main thread from work run off it. Both closures hold this, so the world must outlive them.
    ++reportsPosted;
    if (std::this_thread::get_id() != mainThread_) ++reportsPostedOffMainThread;
    engine_->mainThread().post([this, work = std::move(work)] {
      ++reportsRun;
      if (std::this_thread::get_id() != mainThread_) ++reportsRunOffMainThread;
      work();
    });
  };
}

}  // namespace testworld
