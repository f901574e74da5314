/*
 * Runs the menu scene. Start-up opens the main panel and fills coins and level buttons from the
 * progress store; bound operations then switch panels, store choices and act on them. Choosing a
 * level writes it to the store, covers the menu with a loading panel and loads the route scene
 * after a delay. Customization also writes first and then shows the result. Scene references and
 * the ad and sound singletons can be null, so they are tested before use.
 */
#include "game/menu/MenuController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CallAds.h"
#include "game/menu/PlayerSelectionController.h"
#include "game/shell/ProgressKeys.h"
#include "game/shell/SoundController.h"

namespace game {

// Set by onCreate, and cleared by the destructor or by the statics reset registered in bind.
MenuController* MenuController::_instance = nullptr;

namespace {
// Accepts null so that a scene may leave a panel, button or variant unassigned.
void setActive(engine::SceneObject* object, bool active) {
  if (object) object->setActive(active);
}
// Variant j shown when j is the choice, every other one hidden.
void showOnly(const std::vector<engine::SceneObject*>& variants, int choice) {
  // A choice outside the list, such as -1, matches no variant and hides them all.
  for (std::size_t j = 0; j < variants.size(); ++j) setActive(variants[j], static_cast<int>(j) == choice);
}
}  // namespace

void MenuController::bind(engine::Binder<MenuController>& b) {
  b.field("Profilerpanel", &MenuController::Profilerpanel)
      .field("playerTruckTR", &MenuController::playerTruckTR)
      .field("playerFrontBumper", &MenuController::playerFrontBumper)
      .field("playerBackBumper", &MenuController::playerBackBumper)
      .field("FlagM", &MenuController::FlagM)
      .field("FlagT", &MenuController::FlagT)
      .field("avatar", &MenuController::avatar)
      .field("avatar1", &MenuController::avatar1)
      .field("manpanel", &MenuController::manpanel)
      .field("girlpannel", &MenuController::girlpannel)
      .field("MainMenuPanel", &MenuController::MainMenuPanel)
      .field("ExitPanel", &MenuController::ExitPanel)
      .field("SettingsPanel", &MenuController::SettingsPanel)
      .field("LevelsPanel", &MenuController::LevelsPanel)
      .field("LevelsPanelS", &MenuController::LevelsPanelS)
      .field("PlayersPanel", &MenuController::PlayersPanel)
      .field("ModePanel", &MenuController::ModePanel)
      .field("n", &MenuController::n)
      .field("UserMoney", &MenuController::UserMoney)
      .field("UserMoney1", &MenuController::UserMoney1)
      .field("levelButtons", &MenuController::levelButtons)
      .field("levelButtonSprite", &MenuController::levelButtonSprite)
      .field("levelsUnlockedCity", &MenuController::levelsUnlockedCity)
      .field("levelButtonsS", &MenuController::levelButtonsS)
      .field("levelButtonSpriteS", &MenuController::levelButtonSpriteS)
      .field("loadingpanel", &MenuController::loadingpanel)
      .field("loadingpanel1", &MenuController::loadingpanel1)
      .field("levelsUnlockedCityS", &MenuController::levelsUnlockedCityS)
      .field("M", &MenuController::M)
      .field("RateUsAddress", &MenuController::RateUsAddress)
      .field("PrivacyAddress", &MenuController::PrivacyAddress)
      .field("MoreGamesAddress", &MenuController::MoreGamesAddress)
      .field("CrossPromotionAddress", &MenuController::CrossPromotionAddress)
      .op("LoadMenu", &MenuController::LoadMenu)
      .op("LoadExit", &MenuController::LoadExit)
      .op("LoadSettings", &MenuController::LoadSettings)
      .op("LoadLevels", &MenuController::LoadLevels)
      .op("LoadLevelsSnow", &MenuController::LoadLevelsSnow)
      .op("LoadPlayers", &MenuController::LoadPlayers)
      .op("LoadMode", &MenuController::LoadMode)
      .op("SelectLevel", &MenuController::SelectLevel)
      .op("SelectLevelS", &MenuController::SelectLevelS)
      .op("offroad", &MenuController::offroad)
      .op("snowscene", &MenuController::snowscene)
      .op("UpdateCoins", &MenuController::UpdateCoins)
      .op("GraphicChange", &MenuController::GraphicChange)
      .op("arrow", &MenuController::arrow)
      .op("steering", &MenuController::steering)
      .op("PlayclickSound", &MenuController::PlayclickSound)
      .op("hide", &MenuController::hide)
      .op("interstitial", &MenuController::interstitial)
      .op("RateUs", &MenuController::RateUs)
      .op("Privacy", &MenuController::Privacy)
      .op("MoreGames", &MenuController::MoreGames)
      .op("crosspromotion", &MenuController::crosspromotion)
      .op("Exit", &MenuController::Exit)
      .op("changeRim", &MenuController::changeRim)
      .op("changeFrontBumper", &MenuController::changeFrontBumper)
      .op("changeBackBumper", &MenuController::changeBackBumper)
      .op("changeFlag", &MenuController::changeFlag)
      .op("changeavatar", &MenuController::changeavatar)
      .op("man", &MenuController::man)
      .op("girl", &MenuController::girl)
      .op("mangirlpannel", &MenuController::mangirlpannel)
      .resetStatics([] { _instance = nullptr; });
}

MenuController::~MenuController() {
  // Another controller may have taken the slot since; clearing it without the test would lose that
  // one.
  if (_instance == this) _instance = nullptr;
}

MenuController* MenuController::Instance(engine::Engine& engine) {
  // A cached controller can be set but no longer alive, so both are checked before the search. The
  // result of the search replaces the cached pointer.
  if (_instance && _instance->alive()) return _instance;
  _instance = engine.findComponent<MenuController>();
  return _instance;
}

void MenuController::onCreate() {
  _instance = this;
}

void MenuController::onStart() {
  auto& store = engine().store();
  // Zero marks the first run, and writing 1 keeps the panel closed on later ones. Profilerpanel is
  // not among the panels showPanel switches, so LoadMenu below leaves it open.
  if (store.read(keys::GamePlayFirstTime) == 0) {
    setActive(Profilerpanel, true);
    store.write(keys::GamePlayFirstTime, 1);
  }
  LoadMenu();
  UpdateCoins();
  // Both modes share one routine; each brings its own buttons, store key, field for the stored
  // value and unlocked sprite.
  prepareLevelButtons(levelButtons, keys::UnlockOffRoadMode, levelsUnlockedCity, levelButtonSprite);
  prepareLevelButtons(levelButtonsS, keys::UnlockSnowMode, levelsUnlockedCityS, levelButtonSpriteS);
  if (AdsManager::instance) {
    AdsManager::instance->showAdMobBannerTopLeft();
    AdsManager::instance->showAdMobBannerTopRight();
  }
}

void MenuController::prepareLevelButtons(const std::vector<engine::SceneObject*>& buttons, const char* key,
                                         std::int32_t& copy, const engine::AssetName& sprite) {
  // Locks every button first, whatever the scene had set, and the loop below then unlocks from the
  // front. Child 0 is the locked look and child 1 the unlocked one.
  for (engine::SceneObject* button : buttons) {
    if (!button) continue;
    if (button->ui) button->ui->interactable = false;
    setActive(button->child(0), true);
    setActive(button->child(1), false);
  }
  // The stored value is the highest open index, not a count: 0 opens the first button, 2 opens
  // buttons 0, 1 and 2, and a negative value opens none.
  copy = engine().store().read(key);
  // Never more than the five levels of a mode, however long the list or high the value.
  for (std::int32_t k = 0; k <= copy && k < kLevelsPerMode && static_cast<std::size_t>(k) < buttons.size();
       ++k) {
    engine::SceneObject* button = buttons[static_cast<std::size_t>(k)];
    if (!button) continue;
    if (button->ui) {
      button->ui->interactable = true;
      button->ui->sprite = sprite.name;
    }
    setActive(button->child(0), false);
    setActive(button->child(1), true);
  }
}

// Leaves one of the seven panels showing. A null panel hides them all, and a panel added to the
// menu must join this list or it will stay open over the others.
void MenuController::showPanel(engine::SceneObject* panel) {
  for (engine::SceneObject* p :
       {MainMenuPanel, ExitPanel, SettingsPanel, LevelsPanel, PlayersPanel, ModePanel, LevelsPanelS}) {
    setActive(p, p == panel);
  }
}

void MenuController::LoadMenu() {
  showPanel(MainMenuPanel);
}
void MenuController::LoadExit() {
  // Asked for on the exit and settings panels. Switching panels does not take the banner away
  // again; that is left to the hide operation.
  if (CallAds::instance) CallAds::instance->showBottomLeftBanner();
  showPanel(ExitPanel);
}
void MenuController::LoadSettings() {
  if (CallAds::instance) CallAds::instance->showBottomLeftBanner();
  showPanel(SettingsPanel);
}
void MenuController::LoadLevels() {
  showPanel(LevelsPanel);
}
void MenuController::LoadLevelsSnow() {
  showPanel(LevelsPanelS);
}
void MenuController::LoadPlayers() {
  showPanel(PlayersPanel);
}
void MenuController::LoadMode() {
  showPanel(ModePanel);
}

void MenuController::SelectLevel(int i) {
  // Level and bus are settled now, before the delayed load, so the store already holds the choice
  // when the route scene starts.
  engine().store().write(keys::OffRoadMode, i);
  PlayerSelectionController::driveOwnedBus(engine());
  setActive(LevelsPanel, false);
  // This mode covers the menu with loadingpanel1, the snow mode with loadingpanel.
  setActive(loadingpanel1, true);
  invoke<&MenuController::offroad>(kLevelLoadDelay);
}

void MenuController::SelectLevelS(int l) {
  engine().store().write(keys::SnowMode, l);
  PlayerSelectionController::driveOwnedBus(engine());
  setActive(LevelsPanelS, false);
  setActive(loadingpanel, true);
  // offroad and snowscene are also bound as operations, so they can be called directly, without
  // the delay or the loading panel.
  invoke<&MenuController::snowscene>(kLevelLoadDelay);
}

void MenuController::offroad() {
  engine().scenes().load("HolderBus");
}

void MenuController::snowscene() {
  engine().scenes().load("HolderBusSnow");
}

void MenuController::UpdateCoins() {
  // Both labels show the same stored amount, and either may be missing. Nothing here watches the
  // store, so this must be called again after the coins change.
  if (UserMoney) UserMoney->text = std::to_string(engine().store().read(keys::UserMoney));
  if (UserMoney1) UserMoney1->text = std::to_string(engine().store().read(keys::UserMoney));
}

void MenuController::GraphicChange(int Index) {
  engine().graphics().setQualityLevel(Index);
}

// The vehicle package's mode drives the route scenes' controls for the rest of the run; the choice
// tells the route levels' door which controls the player picked here.
void MenuController::arrow() {
  // M and mobileControlChoice share one numbering, 1 for arrows and 2 for steering, while
  // mobileControlMode uses 0 and 2. Keep the three assignments together.
  M = 1;
  engine().run().mobileControlMode = 0;
  engine().run().mobileControlChoice = 1;
}

void MenuController::steering() {
  M = 2;
  engine().run().mobileControlMode = 2;
  engine().run().mobileControlChoice = 2;
}

void MenuController::PlayclickSound() {
  // Silent when sound is off or no SoundController exists.
  if (SoundController::isSound && SoundController::Instance) SoundController::Instance->PlayClick();
}

void MenuController::hide() {
  if (CallAds::instance) CallAds::instance->hideBottomLeftBanner();
}

void MenuController::interstitial() {
  if (CallAds::instance) CallAds::instance->showIntersitial();
}

// The parameter which only names the link in the log; an empty address is reported without asking
// the device.
void MenuController::openAddress(const engine::OutsideAddress& address, const char* which) {
  if (address.text.empty()) {
    engine().log().error(std::string("MenuController: no address is set for ") + which);
    return;
  }
  // A platform that cannot open it (no browser, a blocked pop-up) costs the player only the page.
  if (const std::string problem = engine().device().openUrl(address.text); !problem.empty())
    engine().log().error("MenuController: cannot open " + address.text + " for " + which + ": " + problem);
}

void MenuController::RateUs() {
  openAddress(RateUsAddress, "RateUs");
}
void MenuController::Privacy() {
  openAddress(PrivacyAddress, "Privacy");
}
void MenuController::MoreGames() {
  openAddress(MoreGamesAddress, "MoreGames");
}
void MenuController::crosspromotion() {
  openAddress(CrossPromotionAddress, "crosspromotion");
}

void MenuController::Exit() {
  engine().device().quit();
}

void MenuController::changeRim(int i) {
  // The choice is kept under keys::Roof, while the variants it shows are those of playerTruckTR.
  engine().store().write(keys::Roof, i);
  showOnly(playerTruckTR, i);
}

void MenuController::changeFrontBumper(int i) {
  engine().store().write(keys::FrontBumper, i);
  showOnly(playerFrontBumper, i);
}

void MenuController::changeBackBumper(int i) {
  engine().store().write(keys::BackBumper, i);
  showOnly(playerBackBumper, i);
}

void MenuController::changeFlag(int i) {
  engine().store().write(keys::FlagTR, i);
  // Applies what the store now holds. An index outside FlagT has been stored by then, but the
  // material keeps its texture. The texture is set on the material named by FlagM, not on a scene
  // object.
  const std::int32_t chosen = engine().store().read(keys::FlagTR);
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < FlagT.size() && !FlagM.name.empty()) {
    engine().graphics().material(FlagM.name).mainTexture = FlagT[static_cast<std::size_t>(chosen)].name;
  }
}

void MenuController::changeavatar(int i) {
  engine().store().write(keys::avatar, i);
  // Read back as in changeFlag; an index without a sprite leaves the picture as it was.
  const std::int32_t chosen = engine().store().read(keys::avatar);
  if (avatar1 && chosen >= 0 && static_cast<std::size_t>(chosen) < avatar.size()) {
    avatar1->sprite = avatar[static_cast<std::size_t>(chosen)].name;
  }
  // Of the choices in this class, this is the one that flushes the store itself.
  engine().store().flush();
}

void MenuController::man() {
  // Only records the choice; mangirlpannel acts on it later.
  n = 0;
}
void MenuController::girl() {
  n = 1;
}

void MenuController::mangirlpannel() {
  // Opens the panel for the recorded choice. It does not hide the other one, and a value other
  // than 0 or 1 opens neither.
  if (n == 0) setActive(manpanel, true);
  if (n == 1) setActive(girlpannel, true);
}

}  // namespace game
