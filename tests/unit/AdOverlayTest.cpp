// The ads on screen: what the host's ad module writes into the engine's ad overlay from the simulated
// network after each frame, what the player's taps on it do, and how the window takes a finger that
// lands on an ad.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/AdNetworkModule.h"
#include "host/GameHost.h"
#include "sdk/local/ads/SimulatedAdNetwork.h"
#include "tests/unit/ScriptProbe.h"
#include "window/rendering/AdOverlayRenderer.h"

namespace {

using engine::OverlaySurface;
using engine::ScreenOverlay;
using sdk::ads::AdPosition;
using sdk::ads::AdSize;

// Runs a whole host with the ad module in it, on empty scenes. Tests act on the simulated network
// and on the overlay's tap flags, then run frames so that the module can carry the changes across.
class AdOverlayModule : public ::testing::Test {
 protected:
  AdOverlayModule() {
    for (const char* name : {"Boot", "Menu", "HolderBus", "HolderBusSnow", "GamePlay"}) {
      folder_.writeScene(std::string(name) + ".json", script::testing::emptyScene(name));
    }
    std::vector<std::unique_ptr<host::HostModule>> modules;
    modules.push_back(std::make_unique<host::AdNetworkModule>());
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = folder_.assets();
    settings.dataDir = folder_.data();
    settings.logToStderr = false;
    host_ = std::make_unique<host::GameHost>(std::move(settings), std::move(modules));
    host_->start();
    // The module was moved into the host, so its network is fetched back from there, once the host
    // has started.
    network_ = host_->module<host::AdNetworkModule>()->network();
    network_->initialize(nullptr);
  }

  ScreenOverlay& overlay() { return host_->engine().screenOverlay(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host_->runFrame();
  }

  // A full-screen ad of the kind, loaded and shown; its events counted.
  struct Events {
    int opened = 0, closed = 0, clicked = 0, rewards = 0;
  };
  // Loads an ad through the given member function, waits for it and shows it. Returns null after
  // recording a failure if no ad came, so callers assert on the result. The handlers keep a
  // reference to events, which must outlive their last call.
  template <class Ad, class Load>
  std::shared_ptr<Ad> showLoaded(Load load, Events& events) {
    std::shared_ptr<Ad> ad;
    (network_->*load)("ca-app-pub-3940256099942544/1", {},
                      [&ad](std::shared_ptr<Ad> loaded, auto) { ad = std::move(loaded); });
    // The answer arrives while frames run, not inside the load call, so ad is still null before
    // this.
    frames(40);
    if (!ad) {
      ADD_FAILURE() << "no ad loaded";
      return nullptr;
    }
    // The handlers go on before the show, or the opening would be missed.
    ad->onOpened = [&events] { ++events.opened; };
    ad->onClosed = [&events] { ++events.closed; };
    ad->onClicked = [&events] { ++events.clicked; };
    // An ad whose show takes no argument is shown plainly; the other kind needs a callback for its
    // reward.
    if constexpr (requires { ad->show(); }) {
      ad->show();
    } else {
      ad->show([&events](const sdk::ads::Reward&) { ++events.rewards; });
    }
    frames(2);
    return ad;
  }

  // Declared before the host so that it is destroyed after it: the host's assets and data lie in
  // this folder.
  testworld::TestFolder folder_;
  std::unique_ptr<host::GameHost> host_;
  // Borrowed from the host's module and valid as long as host_ is.
  sdk::ads::SimulatedAdNetwork* network_ = nullptr;
};

TEST_F(AdOverlayModule, ShownBannersLieAtTheirAnchorsWithTheNetworksScreenLaidOnTheCanvas) {
  auto topLeft = network_->createBanner("u", AdSize::standard(), AdPosition::TopLeft);
  auto bottomRight = network_->createBanner("u", AdSize::mediumRectangle(), AdPosition::BottomRight);
  auto center = network_->createBanner("u", AdSize::leaderboard(), AdPosition::Center);
  auto hidden = network_->createBanner("u", AdSize::standard(), AdPosition::Bottom);
  for (const auto& banner : {topLeft, bottomRight, center, hidden}) banner->load({});
  hidden->hide();
  // One frame is too short for the loads to be answered, so none of the four may show yet.
  frames(1);
  EXPECT_TRUE(overlay().surfaces.empty()) << "a banner shows before its load has answered";
  frames(40);
  hidden->hide();  // a banner hidden while loading becomes visible on load; hidden again here
  frames(1);

  // The network's 780 x 360 screen fits the 1920 x 1080 canvas by its width: 1920 / 780 units each.
  const float perUnit = 1920.0f / 780.0f;
  struct Expected {
    float anchorX, anchorY, width, height;
  };
  // Rows follow the order in which the banners were made; the hidden one has none. The scale is
  // 1920 / 780, about 2.46, since 1080 / 360 = 3 would overflow the width. The 320 x 50 banner
  // thus becomes about 787.7 x 123.1 units.
  const std::vector<Expected> expected = {
      {0.0f, 0.0f, 320 * perUnit, 50 * perUnit},
      {1.0f, 1.0f, 300 * perUnit, 250 * perUnit},
      {0.5f, 0.5f, 728 * perUnit, 90 * perUnit},
  };
  // Stops the test on a wrong count, as the loop below indexes the surfaces by the expected rows.
  ASSERT_EQ(overlay().surfaces.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const OverlaySurface& s = overlay().surfaces[i];
    EXPECT_EQ(s.kind, OverlaySurface::Kind::Banner);
    EXPECT_FLOAT_EQ(s.anchorX, expected[i].anchorX);
    EXPECT_FLOAT_EQ(s.anchorY, expected[i].anchorY);
    EXPECT_NEAR(s.width, expected[i].width, 0.01f);
    EXPECT_NEAR(s.height, expected[i].height, 0.01f);
    EXPECT_EQ(s.label, "Test Ad");
  }
  EXPECT_EQ(overlay().fullScreen(), nullptr);

  topLeft->destroy();
  frames(1);
  EXPECT_EQ(overlay().surfaces.size(), 2u);
}

TEST_F(AdOverlayModule, AFullScreenAdCoversTheBannersUntilItsCloseControlIsTapped) {
  auto banner = network_->createBanner("u", AdSize::standard(), AdPosition::TopRight);
  banner->load({});
  Events events;
  // The frames run in here also bring in the banner, which is why two surfaces are expected below.
  auto ad = showLoaded<sdk::ads::InterstitialAd>(&sdk::ads::SimulatedAdNetwork::loadInterstitial, events);
  ASSERT_TRUE(ad);
  EXPECT_EQ(events.opened, 1);
  ASSERT_EQ(overlay().surfaces.size(), 2u);
  // Points into the overlay's own list, so it is read before more frames rewrite that list.
  const OverlaySurface* full = overlay().fullScreen();
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full, &overlay().surfaces.back()) << "the full-screen ad is drawn last, over the banners";
  EXPECT_EQ(full->label, "Test Ad");
  EXPECT_EQ(full->title, "Interstitial");
  EXPECT_TRUE(full->closable);

  // Stands in for the window's tap: the flag is raised here, and the module passes it to the
  // network and lowers it during the frames.
  overlay().adTapped = true;
  frames(2);
  EXPECT_EQ(events.clicked, 1);
  EXPECT_EQ(events.closed, 0);
  EXPECT_FALSE(overlay().adTapped) << "a tap is handed on once";

  overlay().closeTapped = true;
  frames(2);
  EXPECT_EQ(events.closed, 1);
  EXPECT_FALSE(network_->showing());
  EXPECT_EQ(overlay().fullScreen(), nullptr);
  EXPECT_EQ(overlay().surfaces.size(), 1u) << "the banner is still there";
  // A close tapped with nothing on screen is dropped, not kept for the next ad.
  overlay().closeTapped = true;
  frames(1);
  EXPECT_FALSE(overlay().closeTapped);
}

TEST_F(AdOverlayModule, ARewardedAdEarnsItsRewardOnlyWhenAPlayerWatchesItToItsEnd) {
  struct Case {
    const char* what;
    bool watched;
    int framesBeforeClose;
    int rewards;
  };
  // The counts take the video as 5 s at 60 frames a second, 300 frames. showLoaded has already run
  // 2 after the show, so the second case closes after 296 + 2 = 298 and the third after 302 + 2 =
  // 304. The first waits 600, twice the length, and still earns nothing.
  const std::vector<Case> cases = {
      {"no one watching (a run without a window)", false, 600, 0},
      {"watched, closed a frame before its end", true, 60 * 5 - 4, 0},
      {"watched to its end", true, 60 * 5 + 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the ad is shown, so the whole video counts as watched or unwatched.
    overlay().watched = c.watched;
    Events events;
    auto ad = showLoaded<sdk::ads::RewardedAd>(&sdk::ads::SimulatedAdNetwork::loadRewarded, events);
    ASSERT_TRUE(ad);
    ASSERT_NE(overlay().fullScreen(), nullptr);
    EXPECT_EQ(overlay().fullScreen()->title, "Rewarded video");
    frames(c.framesBeforeClose);
    EXPECT_EQ(events.rewards, c.rewards);
    if (c.rewards > 0) {
      EXPECT_EQ(overlay().fullScreen()->caption, "Reward earned: close the ad");
    }
    overlay().closeTapped = true;
    frames(2);
    EXPECT_EQ(events.closed, 1);
    // Counted again after the close, since a reward paid on closing would slip past the check
    // above.
    EXPECT_EQ(events.rewards, c.rewards) << "the close adds no reward";
  }
}

// Tests the window's side alone, with no host: tap reports whether an ad took the finger and
// raises a flag in the overlay saying what was hit.
TEST(AdOverlayTap, AFullScreenAdTakesEveryFingerAndBannersNone) {
  const window::UiLayout layout(1280, 720);
  ScreenOverlay overlay;
  OverlaySurface banner;
  banner.anchorX = 0.0f;
  banner.anchorY = 0.0f;
  banner.width = 800;
  banner.height = 120;
  overlay.surfaces.push_back(banner);
  const window::ScreenRect placed = window::AdOverlayRenderer::place(banner, layout);
  EXPECT_FLOAT_EQ(placed.width, 800.0f * layout.scale());
  // The banner sits in the top-left corner, so this point lies on it, yet the finger is left to
  // others.
  EXPECT_FALSE(window::AdOverlayRenderer::tap(overlay, layout, 10, 10)) << "a banner took a finger";

  OverlaySurface full;
  full.kind = OverlaySurface::Kind::FullScreen;
  full.closable = true;
  overlay.surfaces.push_back(full);
  const window::ScreenRect close = window::AdOverlayRenderer::closeControl(layout);
  EXPECT_GT(close.x, 1280.0f / 2);
  EXPECT_LT(close.y, 720.0f / 4);
  // The middle of the screen is well away from the close control, which the checks above place in
  // the right half and the top quarter.
  EXPECT_TRUE(window::AdOverlayRenderer::tap(overlay, layout, 640, 360));
  EXPECT_TRUE(overlay.adTapped);
  EXPECT_FALSE(overlay.closeTapped);
  // Lowered by hand, as no module runs here to do it; otherwise the next checks would read the old
  // tap.
  overlay.adTapped = false;
  EXPECT_TRUE(
      window::AdOverlayRenderer::tap(overlay, layout, close.x + close.width / 2, close.y + close.height / 2));
  EXPECT_TRUE(overlay.closeTapped);
  EXPECT_FALSE(overlay.adTapped);

  // Before its close control is up, the close corner is the ad like the rest of it.
  overlay.closeTapped = false;
  // Changes the copy in the overlay, which is the one tap reads, not the local full.
  overlay.surfaces.back().closable = false;
  EXPECT_TRUE(
      window::AdOverlayRenderer::tap(overlay, layout, close.x + close.width / 2, close.y + close.height / 2));
  EXPECT_FALSE(overlay.closeTapped);
  EXPECT_TRUE(overlay.adTapped);
}

}  // namespace
