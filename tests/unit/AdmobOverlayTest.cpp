// The ad facade and the ad-loading overlays: what a scene gets by showing or hiding an overlay.
#include "tests/unit/AdmobFixture.h"

namespace admobtest {
namespace {

using sdk::ads::AdPosition;
using sdk::ads::BannerState;
using sdk::ads::SizeKind;

// Starts its tests in the Menu scene, where both overlays begin inactive, so the first
// setActive(true) is what triggers their requests.
class AdmobOverlay : public AdmobFixture {
 protected:
  // Loads Menu itself instead of waiting for the manager's own delayed scene load. A failed ASSERT
  // here returns only from this helper, not from the test that called it.
  void toMenu() {
    set("showLoadingAdsPanel", true);
    bootReady();
    engine().scenes().load("Menu");
    frame();
    ASSERT_NE(game::CallAds::instance, nullptr);
  }
  // Dereferences the lookup unchecked, so the path must name an object in the loaded scene, active
  // or not.
  engine::SceneObject& object(const char* path) { return *engine().scenes().findObject(path); }
  BannerState at(AdPosition position, SizeKind kind) const { return network().bannerState(position, kind); }
};

TEST_F(AdmobOverlay, ShowingAdsloadingAsksForTheInterstitialAndTheRectangleAndHidingItKeepsTheInterstitial) {
  toMenu();
  object("Overlay").setActive(true);
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_TRUE(active(manager().loadingAdPanel));
  EXPECT_EQ(requests(AdFormat::Banner), 1);
  // The banner arrives although the game clock is frozen, and this second is also the first half
  // of the 2 s lead-in.
  seconds(1);
  EXPECT_EQ(at(AdPosition::BottomLeft, SizeKind::Rectangle), BannerState::Visible);

  object("Overlay").setActive(false);
  EXPECT_EQ(at(AdPosition::BottomLeft, SizeKind::Rectangle), BannerState::Hidden);
  // 1 s + 1 s completes the lead-in, so the interstitial opens with its overlay already hidden.
  seconds(1);
  EXPECT_EQ(network().showing(), AdFormat::Interstitial)
      << "hiding the overlay does not take the request back";
  closeAd();
  EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(AdmobOverlay, AdsloadingadaptiveHidesTheTopCornersAndBringsBothStandardBannersBack) {
  toMenu();
  // Only the left corner is requested, so a right banner seen later can only come from hiding the
  // overlay.
  game::AdsManager::instance->showAdMobBannerTopLeft();
  seconds(1);
  ASSERT_EQ(at(AdPosition::TopLeft, SizeKind::Standard), BannerState::Visible);
  ASSERT_EQ(at(AdPosition::TopRight, SizeKind::Standard), BannerState::None);

  object("TopOverlay").setActive(true);
  EXPECT_EQ(at(AdPosition::TopLeft, SizeKind::Standard), BannerState::Hidden);

  object("TopOverlay").setActive(false);
  seconds(1);
  EXPECT_EQ(at(AdPosition::TopLeft, SizeKind::Standard), BannerState::Visible);
  EXPECT_EQ(at(AdPosition::TopRight, SizeKind::Standard), BannerState::Visible)
      << "shown even though it was not on screen before the overlay";
}

TEST_F(AdmobOverlay, LeavingTheFacadesSceneLeavesNoFacadeBehind) {
  toMenu();
  engine().scenes().load("Other");
  // The scene change needs a frame to take effect before the facade's instance is checked.
  frame();
  EXPECT_EQ(game::CallAds::instance, nullptr);
}

}  // namespace
}  // namespace admobtest
