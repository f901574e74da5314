/*
 * Declares the menu scene's component, whose public fields are references and settings that bind
 * exposes by name and whose operations are called by name too. The two modes have parallel
 * members, those ending in S serving the snow mode. State that must outlast the scene goes to the
 * store or the engine's run data, not into these fields.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Graphics.h"
#include "engine/OutsideAddress.h"

namespace engine {
class Engine;
}

namespace game {

// The menu scene's controller: the first-run panel, the seven menu panels, coins, the level buttons
// of both modes and the level choice, settings, links, quitting, and the garage's customization.
class MenuController : public engine::Component {
 public:
  // How long the loading panel stays up between the choice of a level and the scene load.
  static constexpr double kLevelLoadDelay = 6.0;
  // Upper limit on the buttons opened in one mode, even with a longer list or a higher stored
  // value.
  static constexpr int kLevelsPerMode = 5;
  // May be null or no longer alive; Instance() checks for both.
  static MenuController* _instance;

  engine::SceneObject* Profilerpanel = nullptr;
  // In these three lists the position is the choice: variant i is shown for choice i and the rest
  // are hidden.
  std::vector<engine::SceneObject*> playerTruckTR;
  std::vector<engine::SceneObject*> playerFrontBumper;
  std::vector<engine::SceneObject*> playerBackBumper;
  engine::MaterialRef FlagM;
  // Texture names by flag index, set as the main texture of FlagM.
  std::vector<engine::AssetName> FlagT;
  std::vector<engine::AssetName> avatar;
  engine::ImageRef avatar1;
  engine::SceneObject* manpanel = nullptr;
  engine::SceneObject* girlpannel = nullptr;
  engine::SceneObject* MainMenuPanel = nullptr;
  engine::SceneObject* ExitPanel = nullptr;
  engine::SceneObject* SettingsPanel = nullptr;
  engine::SceneObject* LevelsPanel = nullptr;
  engine::SceneObject* LevelsPanelS = nullptr;
  engine::SceneObject* PlayersPanel = nullptr;
  engine::SceneObject* ModePanel = nullptr;
  // 0 after man, 1 after girl; selects the panel mangirlpannel opens.
  std::int32_t n = 0;
  engine::TextRef UserMoney;
  engine::TextRef UserMoney1;
  // In level order, since buttons are opened from the front. Each has the locked look as child 0
  // and the unlocked look as child 1.
  std::vector<engine::SceneObject*> levelButtons;
  engine::AssetName levelButtonSprite;
  // Copied from the store in onStart and not refreshed afterwards.
  std::int32_t levelsUnlockedCity = 0;
  std::vector<engine::SceneObject*> levelButtonsS;
  engine::AssetName levelButtonSpriteS;
  engine::SceneObject* loadingpanel = nullptr;
  engine::SceneObject* loadingpanel1 = nullptr;
  std::int32_t levelsUnlockedCityS = 0;
  // 0 until controls are picked, then 1 for arrows or 2 for steering.
  std::int32_t M = 0;
  // The four outside addresses (settings), https: only: refused at load otherwise.
  engine::OutsideAddress RateUsAddress;
  engine::OutsideAddress PrivacyAddress;
  engine::OutsideAddress MoreGamesAddress;
  engine::OutsideAddress CrossPromotionAddress;

  static void bind(engine::Binder<MenuController>& b);
  ~MenuController() override;

  // The scene's controller, found again in the loaded scenes when the cached one is gone.
  static MenuController* Instance(engine::Engine& engine);

  void onCreate() override;
  void onStart() override;

  void LoadMenu();
  void LoadExit();
  void LoadSettings();
  void LoadLevels();
  void LoadLevelsSnow();
  void LoadPlayers();
  void LoadMode();

  void SelectLevel(int i);
  void SelectLevelS(int l);
  void offroad();
  void snowscene();

  void UpdateCoins();

  void GraphicChange(int Index);
  void arrow();
  void steering();
  void PlayclickSound();

  void hide();
  void interstitial();

  void RateUs();
  void Privacy();
  void MoreGames();
  void crosspromotion();
  void Exit();

  void changeRim(int i);
  void changeFrontBumper(int i);
  void changeBackBumper(int i);
  void changeFlag(int i);
  void changeavatar(int i);
  void man();
  void girl();
  void mangirlpannel();

 private:
  void showPanel(engine::SceneObject* panel);
  // Overwrites copy with the value stored under key.
  void prepareLevelButtons(const std::vector<engine::SceneObject*>& buttons, const char* key,
                           std::int32_t& copy, const engine::AssetName& sprite);
  void openAddress(const engine::OutsideAddress& address, const char* which);
};

}  // namespace game
