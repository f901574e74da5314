/*
 * Runs the multi-placement ad manager: it boots the ads SDK, then keeps banners, a pool of
 * interstitials, a rewarded ad, a rewarded interstitial and an app-open ad loaded and shows them
 * on request. InitializeAdmob fills missing unit ids before the SDK starts; its answer leads to
 * OnInitializationComp, which schedules the first loads and leaves the boot scene. The full-screen
 * kinds then run in a cycle: a load discards the held ad and requests another, the arriving ad
 * gets its handlers, and its close clears the shared flags and loads again. Those flags
 * (wentToBackground, isAdAlreadyShowing, isShowingAppOpenAd) link the kinds, because they decide
 * whether a return from the background may open the app-open ad. Banners instead live in slots
 * whose loaded and showing flags are driven by SDK events.
 */
#include "game/ads/AdsManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/shell/SceneFlow.h"

namespace game {

AdsManager* AdsManager::instance = nullptr;

namespace {

// Passed to SceneFlow from both places that leave the boot scene: the low-memory exit and the end
// of initialization.
constexpr const char* kRequester = "AdsManager";

}  // namespace

// A duplicate that goes away must not clear the pointer to the manager still in use, so the
// pointer is reset only by the instance it names.
AdsManager::~AdsManager() {
  if (instance == this) instance = nullptr;
  // The manager owns its ads and banners; an SDK that outlives it must not keep showing them.
  for (BannerSlot& slot : bannerSlots) {
    if (slot.view) slot.view->destroy();
  }
  // The full-screen slots destroy their own ads.
}

// Looked up anew on each call and may be null; the callers test the result and then skip their
// request.
sdk::ads::AdsSdk* AdsManager::sdk() const {
  return engine().services().get<sdk::ads::AdsSdk>();
}

// The first live manager keeps `instance`; a later one asks for its own object to be destroyed.
// The alive() test lets a new manager take over when the registered one is no longer alive.
void AdsManager::onCreate() {
  if (instance && instance != this && instance->alive()) {
    engine().destroy(object());
  } else {
    instance = this;
  }
  minRamSize = kMinRamSizeMB;
  deviceRam = static_cast<float>(engine().device().systemMemoryMB);
  engine().keepAcrossScenes(object());
}

// True when ads are to stay off on this device. With the switch on and a threshold of 2048, a
// device reporting 1536 MB is gated, while one reporting exactly 2048 is not, because the
// comparison is strict. With the switch off the memory size does not matter.
bool AdsManager::lowMemoryGate() const {
  return StopShowingAdsOnLowEndDevices && deviceRam < static_cast<float>(minRamSize);
}

// Replaces empty ids with test units and must run before the first load reads them. It fills
// entries but adds none: an interstitial list of three stays at three. Of the banner ids only the
// first is filled here, since nextBannerUnit handles an empty entry when its turn comes.
void AdsManager::checkForAdIds() {
  if (!admobBannerIds.empty() && admobBannerIds.front().empty())
    admobBannerIds.front() = sdk::ads::testUnit(sdk::ads::AdFormat::Banner);
  for (std::string& id : admobInterstitialIds) {
    if (id.empty()) id = sdk::ads::testUnit(sdk::ads::AdFormat::Interstitial);
  }
  if (admobRewardedInterstitialID.empty())
    admobRewardedInterstitialID = sdk::ads::testUnit(sdk::ads::AdFormat::RewardedInterstitial);
  if (admobRewardedVideoID.empty()) admobRewardedVideoID = sdk::ads::testUnit(sdk::ads::AdFormat::Rewarded);
  if (appOpenAdID.empty()) appOpenAdID = sdk::ads::kOlderAppOpenTestUnit;
}

// The common starting point of the requests: a default one with no extras.
// ShowAdmobBannerCollapsible adds to its own copy.
sdk::ads::AdRequest AdsManager::CreateAdRequest() const {
  return {};
}

// ---- Banners -------------------------------------------------------------------------------------

void AdsManager::showBanner(std::size_t index) {
  if (lowMemoryGate()) return;
  // The checked lookup comes first, so an index out of range is rejected before the unchecked
  // access to bannerSlots.
  const BannerPlacement& placement = kBannerPlacements.at(index);
  BannerSlot& slot = bannerSlots[index];
  if (!slot.loaded) {
    // `loaded` is also false while a banner is still loading, so a second show in that time
    // destroys the pending banner and requests another. `showing` is not set here;
    // changeBannerBools sets it when the load succeeds.
    slot.view = showAdmobBanner(slot.view, adSizeOf(placement.kind), placement.position);
  } else if (slot.view) {
    slot.view->show();
    slot.showing = true;
  }
}

// Several placements of different kinds can share a position, so the whole table is searched.
// `loaded` is kept, which lets the next show reuse the banner without a new request, and clearing
// `showing` keeps the app-open restore from bringing it back.
void AdsManager::hideBannerGroup(sdk::ads::AdPosition position) {
  for (std::size_t i = 0; i < kBannerPlacements.size(); ++i) {
    if (kBannerPlacements[i].position != position) continue;
    BannerSlot& slot = bannerSlots[i];
    if (slot.view) slot.view->hide();
    slot.showing = false;
  }
}

void AdsManager::hideAllAdmobBanners() {
  for (const BannerGroup& group : kBannerGroups) hideBannerGroup(group.position);
}

// Works on the view alone and changes no slot flag, unlike hideBannerGroup.
void AdsManager::hideAdMobBanner(const std::shared_ptr<sdk::ads::BannerView>& view) {
  if (view) view->hide();
}

// Picks the unit for the next banner and moves the shared cursor. With three ids the cursor runs
// 0, 1, 2 and then back to 0, since 2 + 1 >= 3. In test mode the cursor does not move.
std::string AdsManager::nextBannerUnit() {
  if (ShowTestAds) return std::string(sdk::ads::testUnit(sdk::ads::AdFormat::Banner));
  // One cursor for all placements, so the creations of a run take the configured units in turn.
  const auto count = static_cast<std::int32_t>(admobBannerIds.size());
  const std::int32_t at = bannerInc;
  std::string unit = std::string(sdk::ads::testUnit(sdk::ads::AdFormat::Banner));
  // An empty entry, or an empty list, leaves the test unit chosen above. The cursor still advances
  // past an empty entry; with an empty list it stays at 0, because 0 + 1 >= 0.
  if (at < count && !admobBannerIds[static_cast<std::size_t>(at)].empty()) {
    unit = admobBannerIds[static_cast<std::size_t>(at)];
  }
  bannerInc = at + 1 >= count ? 0 : at + 1;
  return unit;
}

// Replaces a banner: the old view is destroyed first, and the caller stores the result in its
// place. A null result means there was no SDK or it made no banner, and the caller's slot then
// ends up empty, so a later show tries again.
std::shared_ptr<sdk::ads::BannerView> AdsManager::createBanner(std::shared_ptr<sdk::ads::BannerView> view,
                                                               sdk::ads::AdSize size,
                                                               sdk::ads::AdPosition position,
                                                               const sdk::ads::AdRequest& request) {
  if (view) view->destroy();
  sdk::ads::AdsSdk* ads = sdk();
  // Taken before the SDK check, so the cursor moves on even when no banner can be created.
  const std::string unit = nextBannerUnit();
  if (!ads) return nullptr;
  std::shared_ptr<sdk::ads::BannerView> banner = ads->createBanner(unit, size, position);
  if (!banner) return nullptr;
  banner->load(request);
  ListenToAdEvents(banner);
  return banner;
}

std::shared_ptr<sdk::ads::BannerView> AdsManager::showAdmobBanner(std::shared_ptr<sdk::ads::BannerView> view,
                                                                  sdk::ads::AdSize size,
                                                                  sdk::ads::AdPosition position) {
  if (lowMemoryGate()) return nullptr;
  return createBanner(std::move(view), size, position, CreateAdRequest());
}

std::shared_ptr<sdk::ads::BannerView> AdsManager::ShowAdmobBannerCollapsible(
    std::shared_ptr<sdk::ads::BannerView> view, sdk::ads::AdSize size, sdk::ads::AdPosition position) {
  if (lowMemoryGate()) return nullptr;
  sdk::ads::AdRequest request = CreateAdRequest();
  // Only the plain top and bottom positions get the extra, which names the edge the banner is
  // anchored to. At a corner or in the centre the request stays an ordinary one.
  if (position == sdk::ads::AdPosition::Top) request.extras["collapsible"] = "top";
  if (position == sdk::ads::AdPosition::Bottom) request.extras["collapsible"] = "bottom";
  return createBanner(std::move(view), size, position, request);
}

void AdsManager::ListenToAdEvents(const std::shared_ptr<sdk::ads::BannerView>& view) {
  // The slot is found by the banner itself when the event comes: by then the caller has stored it,
  // and a banner that a later show replaced belongs to no slot any more.
  const sdk::ads::BannerView* banner = view.get();
  // The raw pointer serves only as an identity to compare and is not dereferenced. Capturing the
  // shared_ptr instead would make the view own a callback that owns the view, and it would never
  // be freed.
  view->onLoaded = guard_([this, banner] { changeBannerBools(banner, true); });
  view->onLoadFailed = guard_([this, banner](const sdk::ads::AdError&) { changeBannerBools(banner, false); });
}

// Both flags move together: a successful load marks the banner loaded and on screen, a failed one
// resets both so that the next show creates a new banner. A view found in no slot changes nothing.
void AdsManager::changeBannerBools(const sdk::ads::BannerView* view, bool state) {
  for (BannerSlot& slot : bannerSlots) {
    // Without the test for a held view, a null argument would match the first empty slot.
    if (slot.view && slot.view.get() == view) {
      slot.loaded = state;
      slot.showing = state;
      return;
    }
  }
}

void AdsManager::HideBannersForAppOpenAd() {
  if (lowMemoryGate()) return;
  // Flags stay as they are: Showing is the record of what to bring back.
  for (std::size_t index : kAppOpenBannerOrder) {
    const BannerSlot& slot = bannerSlots[index];
    if (slot.view && slot.showing) slot.view->hide();
  }
}

// The counterpart of HideBannersForAppOpenAd. It reads `showing` at the time of the restore, so a
// banner whose group was hidden while the ad was up stays hidden.
void AdsManager::ShowBannersForAppOpenAd() {
  if (lowMemoryGate()) return;
  for (std::size_t index : kAppOpenBannerOrder) {
    const BannerSlot& slot = bannerSlots[index];
    if (slot.view && slot.showing) slot.view->show();
  }
}

// ---- Interstitial pool ----------------------------------------------------------------------------

void AdsManager::loadAdMobInterstital(int slot) {
  // The gate comes before the discard, so a gated call leaves the slot as it is.
  if (lowMemoryGate()) return;
  const auto n = static_cast<std::size_t>(slot);
  // at() also guards the code below: a slot outside 0 to 4 throws, and a negative number becomes a
  // huge unsigned one that is rejected too. A ready ad is dropped here as well, so the slot stays
  // empty until the new answer comes.
  interstitialAd.at(n).discard();
  if (ShowTestAds) {
    loadInterstitialAdCustom(slot, std::string(sdk::ads::testUnit(sdk::ads::AdFormat::Interstitial)));
  } else if (admobInterstitialIds.size() > n) {
    // A slot without a configured id requests nothing. With two ids, slots 2, 3 and 4 stay empty
    // and showAdmobInterstitial passes over them.
    loadInterstitialAdCustom(slot, admobInterstitialIds[n]);
  }
}

void AdsManager::loadInterstitialAdCustom(int slot, const std::string& unitId) {
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  // A failed load is silent: the next scheduled load tries again. Two loads in flight both land in
  // the slot; the later answer stays.
  interstitialAd.at(static_cast<std::size_t>(slot))
      .load(*ads, unitId, CreateAdRequest(), guard_,
            [this, slot](const std::shared_ptr<sdk::ads::InterstitialAd>& ad) {
              // Handlers belong to one ad, not to the slot, so they are attached again for each ad
              // that arrives.
              RegisterInterEvents(slot, ad);
            });
}

// isAdAlreadyShowing spans the time from impression to close, in which DelayInAppOpen opens
// nothing.
void AdsManager::RegisterInterEvents(int slot, const std::shared_ptr<sdk::ads::InterstitialAd>& ad) {
  ad->onImpression = guard_([this] { isAdAlreadyShowing = true; });
  ad->onClosed = guard_([this, slot] {
    // If the app was paused while the ad was up, this drops that record, so closing the ad is not
    // taken for a return from the background that deserves an app-open ad.
    wentToBackground = false;
    loadAdMobInterstital(slot);
    isAdAlreadyShowing = false;
  });
}

// Returns whether a show was started, which tells showAdmobInterstitial to stop searching. An
// empty slot or an ad that can no longer be shown gives false and has no side effect on the pool.
bool AdsManager::showAdmobInter(int slot) {
  FullScreenSlot<sdk::ads::InterstitialAd>& held = interstitialAd.at(static_cast<std::size_t>(slot));
  if (!held.ready()) return false;
  held.showing()->show();
  // Refreshes all five slots, not just the used one. The first of these loads is due after 0.5 s,
  // quite possibly while the ad is still on screen.
  tryToLoadAllInterstitials();
  return true;
}

// Spreads the requests half a second apart: slot n loads after 0.5 * (n + 1) seconds, so slot 3
// after 2.0. Each load discards what its slot holds, ready or not.
void AdsManager::tryToLoadAllInterstitials() {
  invoke<&AdsManager::loadInterstitialOp<0>>(0.5);
  invoke<&AdsManager::loadInterstitialOp<1>>(1.0);
  invoke<&AdsManager::loadInterstitialOp<2>>(1.5);
  invoke<&AdsManager::loadInterstitialOp<3>>(2.0);
  invoke<&AdsManager::loadInterstitialOp<4>>(2.5);
}

// Shows the first ready ad in slot order. When none is ready, this request shows nothing and only
// schedules loads for a later one; after a successful show, showAdmobInter has already scheduled
// them.
void AdsManager::showAdmobInterstitial() {
  if (lowMemoryGate()) return;
  for (int slot = 0; slot < kInterstitialSlots; ++slot) {
    if (showAdmobInter(slot)) return;
  }
  tryToLoadAllInterstitials();
}

// ---- Rewarded ad and rewarded interstitial --------------------------------------------------------

void AdsManager::LoadVideoAD() {
  if (lowMemoryGate()) return;
  // Discards even a ready ad, so code that wants to keep one must test ready() before calling
  // this.
  videoAD.discard();
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  // No failure callback is passed, so a failed request leaves the slot empty until something calls
  // LoadVideoAD again.
  videoAD.load(
      *ads,
      ShowTestAds ? std::string(sdk::ads::testUnit(sdk::ads::AdFormat::Rewarded)) : admobRewardedVideoID,
      CreateAdRequest(), guard_,
      [this](const std::shared_ptr<sdk::ads::RewardedAd>& ad) { RegisterRewardedVideoEventHandlers(ad); });
}

void AdsManager::RegisterRewardedVideoEventHandlers(const std::shared_ptr<sdk::ads::RewardedAd>& ad) {
  ad->onImpression = guard_([this] { isAdAlreadyShowing = true; });
  // The flags are cleared before the reload, so the app-open check is already unblocked while the
  // next ad loads. As with interstitials, dropping wentToBackground keeps the close from counting
  // as a return to the game.
  ad->onClosed = guard_([this] {
    wentToBackground = false;
    isAdAlreadyShowing = false;
    LoadVideoAD();
  });
}

// More than a query. An empty slot gives false without a request, since one may be under way; a
// ready ad gives true; an ad that is held but can no longer be shown gives false and is replaced
// by a new load.
bool AdsManager::CheckIfAdmobRewardedVideoIsReady() {
  if (lowMemoryGate() || !videoAD) return false;
  if (videoAD.ready()) return true;
  LoadVideoAD();
  return false;
}

void AdsManager::ShowAdmobRewardedVideoAd() {
  if (lowMemoryGate()) return;
  // The new request only serves a later call; the ad is not shown by itself when it arrives.
  if (!videoAD.ready()) {
    LoadVideoAD();
    return;
  }
  // This manager's rewarded ads grant nothing: the screens that offer a benefit grant it themselves.
  videoAD.showing()->show([](const sdk::ads::Reward&) {});
}

void AdsManager::loadAdmobRewardedInterstitial() {
  if (lowMemoryGate()) return;
  rewardedInterstitialAD.discard();
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  rewardedInterstitialAD.load(
      *ads,
      ShowTestAds ? std::string(sdk::ads::testUnit(sdk::ads::AdFormat::RewardedInterstitial))
                  : admobRewardedInterstitialID,
      CreateAdRequest(), guard_, [this](const std::shared_ptr<sdk::ads::RewardedInterstitialAd>& ad) {
        RegisterRewardedInterEventHandlers(ad);
      });
}

void AdsManager::RegisterRewardedInterEventHandlers(
    const std::shared_ptr<sdk::ads::RewardedInterstitialAd>& ad) {
  ad->onImpression = guard_([this] { isAdAlreadyShowing = true; });
  ad->onClosed = guard_([this] {
    wentToBackground = false;
    isAdAlreadyShowing = false;
    loadAdmobRewardedInterstitial();
  });
}

// A pure query that starts no load, unlike CheckIfAdmobRewardedVideoIsReady.
bool AdsManager::checkIfAdmobRewardedInterstitialIsLoaded() {
  if (lowMemoryGate()) return false;
  return rewardedInterstitialAD.ready();
}

void AdsManager::ShowAdmobRewardedInterstitial() {
  if (lowMemoryGate()) return;
  if (!rewardedInterstitialAD.ready()) {
    loadAdmobRewardedInterstitial();
    return;
  }
  rewardedInterstitialAD.showing()->show([](const sdk::ads::Reward&) {});
}

// Asks the video slot directly instead of through CheckIfAdmobRewardedVideoIsReady, so that
// polling this does not trigger loads.
bool AdsManager::CheckIfAdmobRewardVideoRewardInterIsLoaded() {
  if (lowMemoryGate()) return false;
  if (videoAD.ready()) return true;
  return checkIfAdmobRewardedInterstitialIsLoaded();
}

// The rewarded video goes first and the rewarded interstitial is the fallback. If neither is
// ready, nothing is shown and both are requested, the second one second after the first.
void AdsManager::ShowAdmobRewardVideoRewardInter() {
  if (lowMemoryGate()) return;
  if (videoAD.ready()) {
    ShowAdmobRewardedVideoAd();
  } else if (checkIfAdmobRewardedInterstitialIsLoaded()) {
    ShowAdmobRewardedInterstitial();
    // The video was the one missing, so it is requested now; the rewarded interstitial is reloaded
    // by its own close handler.
    LoadVideoAD();
  } else {
    LoadVideoAD();
    invoke<&AdsManager::loadAdmobRewardedInterstitial>(1.0);
  }
}

// ---- App-open ad ----------------------------------------------------------------------------------

void AdsManager::LoadAppOpenAd() {
  if (lowMemoryGate()) return;
  thisAppOpenAd.discard();
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  // The SDK may report a failure without an error object, hence the optional and the fixed text in
  // the failure callback.
  thisAppOpenAd.load(
      *ads, ShowTestAds ? std::string(sdk::ads::testUnit(sdk::ads::AdFormat::AppOpen)) : appOpenAdID,
      CreateAdRequest(), guard_,
      [this](const std::shared_ptr<sdk::ads::AppOpenAd>& ad) { RegisterAppOpenEventHandlers(ad); },
      [this](const std::optional<sdk::ads::AdError>& error) {
        // The one message of the manager: the SDK's own words.
        engine().log().error(error ? error->toString() : std::string("no ad and no error"));
      });
}

void AdsManager::RegisterAppOpenEventHandlers(const std::shared_ptr<sdk::ads::AppOpenAd>& ad) {
  ad->onImpression = guard_([this] { isShowingAppOpenAd = true; });
  ad->onClosed = guard_([this] {
    // Without this, the return that comes with closing the ad could pass the check in
    // DelayInAppOpen and open the next app-open ad straight away.
    wentToBackground = false;
    thisAppOpenAd.discard();
    isShowingAppOpenAd = false;
    LoadAppOpenAd();
    // Both ways an attempt can end, closing and failing to open, must restore the banners, because
    // ShowAdmobAppOpenAd hides them as soon as it has asked for the show.
    ShowBannersForAppOpenAd();
  });
  // No new request here: the next return from the background asks for one.
  ad->onFailedToOpen = guard_([this](const sdk::ads::AdError&) {
    thisAppOpenAd.discard();
    isShowingAppOpenAd = false;
    ShowBannersForAppOpenAd();
  });
}

bool AdsManager::IsAdAvailable() const {
  return thisAppOpenAd.ready();
}

void AdsManager::ShowAdmobAppOpenAd() {
  if (lowMemoryGate()) return;
  if (!IsAdAvailable()) LoadAppOpenAd();
  // Right after a request the slot is empty: a return without a ready ad only asks for one.
  if (IsAdAvailable() && !isShowingAppOpenAd) {
    thisAppOpenAd.showing()->show();
    HideBannersForAppOpenAd();
  }
}

// Leaving the game sets the flag and coming back schedules the check. The flag is not reset on the
// return; the close handlers of the full-screen ads do that. A resume with no pause before it
// finds the flag false and opens nothing.
void AdsManager::onAppPause(bool paused) {
  if (paused) {
    wentToBackground = true;
    return;
  }
  // Several quick returns give one check, after the last of them.
  cancelInvoke<&AdsManager::DelayInAppOpen>();
  // The short wait gives the close event of another ad time to arrive and clear wentToBackground
  // before the check reads it.
  invoke<&AdsManager::DelayInAppOpen>(kAppOpenCheckDelay);
}

// isAdAlreadyShowing covers the interstitials and both rewarded kinds; the app-open ad has its own
// flag, which ShowAdmobAppOpenAd tests.
void AdsManager::DelayInAppOpen() {
  if (wentToBackground && showAppOpenAd && !isAdAlreadyShowing) ShowAdmobAppOpenAd();
}

// ---- Boot -----------------------------------------------------------------------------------------

void AdsManager::InitializeAdmob() {
  if (lowMemoryGate()) {
    // No SDK in this run; the boot still hands over to the next scene.
    SceneFlow::leaveBootSceneToNext(engine(), kRequester);
    return;
  }
  // Must come before initialize(), because the loads that follow its answer read these ids.
  checkForAdIds();
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) {
    engine().log().error("AdsManager: no ads SDK is available; the game goes on without ads");
    // Called directly because no SDK answer will come; without it the game would not be handed
    // over from here. The loads it schedules find no SDK and end early.
    OnInitializationComp();
    return;
  }
  // The status is ignored, so loads and handover follow whatever the SDK reports. The guard turns
  // an answer that outlives the manager into a no-op.
  ads->initialize(guard_([this](const sdk::ads::InitializationStatus&) { OnInitializationComp(); }));
}

// Staggers the first requests: the app-open ad at once if enabled, the interstitials from 0.5 to
// 2.5 s, the rewarded video at 5 s and the rewarded interstitial at 6 s. They come due after the
// handover is requested, which is one reason the object is kept across scenes.
void AdsManager::OnInitializationComp() {
  invoke<&AdsManager::LoadVideoAD>(5.0);
  tryToLoadAllInterstitials();
  invoke<&AdsManager::loadAdmobRewardedInterstitial>(6.0);
  if (showAppOpenAd) LoadAppOpenAd();
  // Once the player has left the boot scene (the splash timer may have been first), this loads nothing.
  SceneFlow::leaveBootSceneToNext(engine(), kRequester);
}

// ---- Registration ---------------------------------------------------------------------------------

template <std::size_t... I>
void AdsManager::bindPlacements(engine::Binder<AdsManager>& binder, std::index_sequence<I...>) {
  (binder.op(std::string(kBannerPlacements[I].showOperation).c_str(), &AdsManager::showPlacementOp<I>), ...);
}

// The index is a template argument, so each group gets its own member function without parameters,
// which can be registered under the group's name.
template <std::size_t... G>
void AdsManager::bindGroups(engine::Binder<AdsManager>& binder, std::index_sequence<G...>) {
  (binder.op(std::string(kBannerGroups[G].hideOperation).c_str(), &AdsManager::hideGroupOp<G>), ...);
}

// Registers three operations per slot number. For N = 2 these are loadAdMobInterstital2,
// loadInterstitialAdCustom2, which takes the unit id as its argument, and showAdmobInter2.
template <int... N>
void AdsManager::bindInterstitialSlots(engine::Binder<AdsManager>& binder, std::integer_sequence<int, N...>) {
  using M = AdsManager;
  (binder.op(("loadAdMobInterstital" + std::to_string(N)).c_str(), &M::loadInterstitialOp<N>), ...);
  (binder.op(("loadInterstitialAdCustom" + std::to_string(N)).c_str(), &M::loadInterstitialCustomOp<N>), ...);
  (binder.op(("showAdmobInter" + std::to_string(N)).c_str(), &M::showInterstitialOp<N>), ...);
}

// Makes the manager known to the engine by name: configuration as fields, run-time state through
// getters on a const manager, and the callable operations.
void AdsManager::bind(engine::Binder<AdsManager>& binder) {
  using M = AdsManager;
  using nlohmann::json;
  binder.field("admobBannerIds", &M::admobBannerIds)
      .field("admobInterstitialIds", &M::admobInterstitialIds)
      .field("admobRewardedInterstitialID", &M::admobRewardedInterstitialID)
      .field("admobRewardedVideoID", &M::admobRewardedVideoID)
      .field("appOpenAdID", &M::appOpenAdID)
      .field("ShowTestAds", &M::ShowTestAds)
      .field("StopShowingAdsOnLowEndDevices", &M::StopShowingAdsOnLowEndDevices)
      .field("showAppOpenAd", &M::showAppOpenAd)
      // An editor value of the threshold is overwritten at creation.
      .field("minRamSize", &M::minRamSize)
      .staticField("instance", &M::instance)
      .property("deviceRam", [](const M& m) { return json(m.deviceRam); })
      .property("bannerInc", [](const M& m) { return json(m.bannerInc); })
      .property("isAdAlreadyShowing", [](const M& m) { return json(m.isAdAlreadyShowing); })
      .property("wentToBackground", [](const M& m) { return json(m.wentToBackground); })
      .property("isShowingAppOpenAd", [](const M& m) { return json(m.isShowingAppOpenAd); })
      .property("IsAdAvailable", [](const M& m) { return json(m.IsAdAvailable()); })
      .resetStatics([] { instance = nullptr; });

  // A banner slot reads as its banner's unit (null when it has none); an ad slot as null or whether
  // its ad can be shown.
  for (std::size_t i = 0; i < kBannerPlacementCount; ++i) {
    // Each placement yields three properties: for bannerViewTopLeft these are bannerViewTopLeft,
    // bannerViewTopLeftLoaded and bannerViewTopLeftShowing. The getters capture the index by value
    // because they run after the loop has ended.
    const std::string slot(kBannerPlacements[i].slot);
    binder.property(slot.c_str(), [i](const M& m) {
      const auto& view = m.bannerSlots[i].view;
      return view ? json(view->unitId()) : json(nullptr);
    });
    binder.property((slot + "Loaded").c_str(), [i](const M& m) { return json(m.bannerSlots[i].loaded); });
    binder.property((slot + "Showing").c_str(), [i](const M& m) { return json(m.bannerSlots[i].showing); });
  }
  // An occupied slot reads as an object with one key, canShow, asked from the ad at the time of
  // the read. The getters below copy this lambda, since they outlive the call to bind.
  const auto adState = [](const auto& ad) { return ad ? json{{"canShow", ad->canShow()}} : json(nullptr); };
  for (int n = 0; n < kInterstitialSlots; ++n) {
    binder.property(("interstitialAd" + std::to_string(n)).c_str(), [n, adState](const M& m) {
      return adState(m.interstitialAd[static_cast<std::size_t>(n)].ad());
    });
  }
  binder.property("videoAD", [adState](const M& m) { return adState(m.videoAD.ad()); })
      .property("rewardedInterstitialAD",
                [adState](const M& m) { return adState(m.rewardedInterstitialAD.ad()); })
      .property("thisAppOpenAd", [adState](const M& m) { return adState(m.thisAppOpenAd.ad()); });

  // The sequences expand at compile time, so a placement or group added to its table is registered
  // without a change here. The interstitial line gives 15 operations, three for each of five
  // slots.
  bindPlacements(binder, std::make_index_sequence<kBannerPlacementCount>{});
  bindGroups(binder, std::make_index_sequence<kBannerGroups.size()>{});
  bindInterstitialSlots(binder, std::make_integer_sequence<int, kInterstitialSlots>{});
  // These operations take no arguments. Methods that need an SDK object, such as hideAdMobBanner
  // or the Register handlers, are callable from C++ only.
  binder.op("hideAllAdmobBanners", &M::hideAllAdmobBanners)
      .op("HideBannersForAppOpenAd", &M::HideBannersForAppOpenAd)
      .op("ShowBannersForAppOpenAd", &M::ShowBannersForAppOpenAd)
      .op("checkForAdIds", &M::checkForAdIds)
      .op("tryToLoadAllInterstitials", &M::tryToLoadAllInterstitials)
      .op("showAdmobInterstitial", &M::showAdmobInterstitial)
      .op("LoadVideoAD", &M::LoadVideoAD)
      .op("CheckIfAdmobRewardedVideoIsReady", &M::CheckIfAdmobRewardedVideoIsReady)
      .op("ShowAdmobRewardedVideoAd", &M::ShowAdmobRewardedVideoAd)
      .op("loadAdmobRewardedInterstitial", &M::loadAdmobRewardedInterstitial)
      .op("checkIfAdmobRewardedInterstitialIsLoaded", &M::checkIfAdmobRewardedInterstitialIsLoaded)
      .op("ShowAdmobRewardedInterstitial", &M::ShowAdmobRewardedInterstitial)
      .op("CheckIfAdmobRewardVideoRewardInterIsLoaded", &M::CheckIfAdmobRewardVideoRewardInterIsLoaded)
      .op("ShowAdmobRewardVideoRewardInter", &M::ShowAdmobRewardVideoRewardInter)
      .op("LoadAppOpenAd", &M::LoadAppOpenAd)
      .op("ShowAdmobAppOpenAd", &M::ShowAdmobAppOpenAd)
      .op("DelayInAppOpen", &M::DelayInAppOpen)
      .op("InitializeAdmob", &M::InitializeAdmob)
      .op("OnInitializationComp", &M::OnInitializationComp);
}

}  // namespace game
