#include "host/GameHost.h"

#include <stdexcept>

#include "game/GameClasses.h"
#include "game/shell/SceneList.h"
#include "host/BusSettings.h"
#include "host/FieldSettings.h"
#include "host/GraphicsSettings.h"

namespace host {

GameHostSettings GameHostSettings::forGame() {
  GameHostSettings settings;
  settings.registerClasses = game::registerGameClasses;
  settings.scenes = game::sceneList();
  return settings;
}

GameHost::GameHost(GameHostSettings settings, std::vector<std::unique_ptr<HostModule>> modules)
    : settings_(std::move(settings)),
      log_(std::make_unique<engine::Log>()),
      registry_(std::make_unique<engine::ClassRegistry>()),
      modules_(std::move(modules)) {
  // The log is set up before the engine: opening the save may already have something to say.
  log_->setStderr(settings_.logToStderr, settings_.verbose);
  if (!settings_.logFile.empty() && !log_->openFile(settings_.logFile)) {
    throw std::runtime_error("cannot open the log file " + settings_.logFile);
  }
  if (settings_.registerClasses) settings_.registerClasses(*registry_);
  engine_ = std::make_unique<engine::Engine>(
      *registry_, *log_, engine::EngineSettings{settings_.assets, settings_.dataDir, settings_.scenes});
}

GameHost::~GameHost() {
  // Explicit, because the order matters: the engine (and every component in it) goes before the
  // modules whose services those components use, and the log goes last.
  engine_.reset();
  modules_.clear();
}

void GameHost::loadFieldSettings() {
  FieldSettings::load(settings_.assets / kFieldsFile, *registry_, *engine_);
  GraphicsSettings::load(settings_.assets, engine_->graphics());
  BusSettings::load(settings_.assets, engine_->buses());
}

void GameHost::checkScenes() {
  engine_->checkScenes();
}

void GameHost::configureModules() {
  for (const auto& m : modules_) m->configure(*this);
}

void GameHost::boot() {
  engine_->start();
}

void GameHost::start() {
  loadFieldSettings();
  checkScenes();
  configureModules();
  boot();
}

void GameHost::runFrame(double realDelta) {
  engine_->runFrame(realDelta);
}

}  // namespace host
