/*
 * Loads and shows banners and four kinds of full-screen ad through one SDK service. Creation
 * starts the SDK, whose completion callback requests the first ads and schedules the scene change.
 * Interstitial, rewarded and rewarded interstitial ads share one path: a show request starts a
 * routine, a lead-in may freeze the clock, and the ad's end callbacks give the time scale back.
 * Banners keep a data record, a view and a retry state matched by index. The recorded time scale,
 * the panels and wentToBackground are shared between ad kinds, so a change to one end step affects
 * the others.
 */
#include "game/ads/AdmobAdManager.h"

#include <utility>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/shell/SceneFlow.h"

namespace game {

// Taken by the first manager to be created and given up in its destructor, so no stale pointer
// outlives it.
AdmobAdManager* AdmobAdManager::instance = nullptr;

namespace {

// A panel reference may be null; it is then skipped, so callers need no check of their own.
void setActive(engine::SceneObject* object, bool active) {
  if (object) object->setActive(active);
}

// Destroys the ad before dropping this reference: a reset alone would leave it alive for as long
// as another shared_ptr held it. An empty pointer is accepted.
template <class Ad>
void destroyAndDrop(std::shared_ptr<Ad>& ad) {
  if (ad) ad->destroy();
  ad.reset();
}

// Gives the response info of the ad in the slot, or JSON null when the slot is empty.
template <class Ad>
engine::json heldAd(const FullScreenSlot<Ad>& slot) {
  return slot ? engine::json(slot.ad()->responseInfo()) : engine::json(nullptr);
}

// A load can fail without an error object; the log text is then "no ad".
std::string errorText(const std::optional<sdk::ads::AdError>& error) {
  return error ? error->toString() : std::string("no ad");
}

}  // namespace

// A manager that never became the instance must not clear the pointer of the one that did, hence
// the comparison.
AdmobAdManager::~AdmobAdManager() {
  if (instance == this) instance = nullptr;
}

// Looked up on each call instead of being cached. The result can be null, so every caller tests it
// before use.
sdk::ads::AdsSdk* AdmobAdManager::sdk() const {
  return engine().services().get<sdk::ads::AdsSdk>();
}

// Overwrites the id in place. An empty id gets the test unit even with ShowTestAds off, and once a
// configured id has been replaced, switching the flag off does not bring it back.
void AdmobAdManager::applyTestUnit(std::string& unitId, std::string_view testUnit) const {
  if (unitId.empty() || ShowTestAds) unitId = testUnit;
}

// ---------------------------------------------------------------------------------------------------
// Start-up

void AdmobAdManager::onCreate() {
  if (!instance) instance = this;
  // The ads, their callbacks and the waiting retries hang on this object, so it has to survive the
  // scene change that LoadNextScene asks for.
  engine().keepAcrossScenes(object());
  InitAds();
}

void AdmobAdManager::InitAds() {
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) {
    engine().log().error("AdmobAdManager: no ads SDK is provided; no ad will be loaded");
    // Returning here also skips onInitializationComp, and with it the delayed LoadNextScene.
    return;
  }
  ads->initialize(guard_([this](const sdk::ads::InitializationStatus&) { onInitializationComp(); }));
}

// Each loader tests its own switches and returns early when they forbid it, so all are called
// without conditions. The scene change is timed from here and does not wait for an ad to arrive.
void AdmobAdManager::onInitializationComp() {
  engine().log().info("startInit");
  CreateBannerView();
  LoadInterstitialAd();
  LoadAppOpenAd();
  LoadRewardedInterstitialAd();
  LoadRewardedAd();
  invoke<&AdmobAdManager::LoadNextScene>(kNextSceneDelay);
}

void AdmobAdManager::LoadNextScene() {
  // The splash timer or the consent chain may have left the boot scene already; a player in the menu
  // is not thrown into another scene by this late step.
  SceneFlow::leaveBootScene(engine(), nextSceneName, "AdmobAdManager");
}

// ---------------------------------------------------------------------------------------------------
// Banners

void AdmobAdManager::CreateBannerView() {
  if (stopShowingAds) return;
  const int count = static_cast<int>(banner.size());
  for (int i = 0; i < count; ++i) {
    engine().log().info(fmt::format("{} + {}", i, count));
    engine().log().info(fmt::format("Creating Banner With Index{}", i));
    const auto at = static_cast<std::size_t>(i);
    // Views are matched to records by index, so the vector grows even if no view ends up in the
    // slot: for i = 2 its size becomes at least 3.
    if (_bannerView.size() < at + 1) _bannerView.resize(at + 1);
    // The id must be final before the view is created, because createBanner receives it.
    applyTestUnit(banner[at].BannerId, sdk::ads::testUnit(sdk::ads::AdFormat::Banner));
    CreateBannerViewCustom(i);
    // The handlers go on before the load starts, so that its result cannot arrive unheard.
    ListenToAdEvents(_bannerView[at], i);
    LoadBannerAd(i);
  }
}

// Replaces the view at index with a new one on which load has not been called. The old view is
// destroyed first, so a record that yields no size leaves the slot empty.
void AdmobAdManager::CreateBannerViewCustom(int index) {
  if (stopShowingAds || index < 0 || static_cast<std::size_t>(index) >= banner.size()) return;
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  const auto at = static_cast<std::size_t>(index);
  if (_bannerView.size() < at + 1) _bannerView.resize(at + 1);
  destroyAndDrop(_bannerView[at]);
  bannerView& record = banner[at];
  const std::optional<sdk::ads::AdSize> size = record._AdSize(engine().log());
  if (!size) {
    engine().log().error(fmt::format("banner {}: no ad size to create the banner with", index));
    return;
  }
  _bannerView[at] = ads->createBanner(record.BannerId, *size, record.BannerPosition);
}

// Reuses the view in the slot and creates one only if the slot is empty. The view is tested a
// second time because creation can fail for want of an SDK or a size.
void AdmobAdManager::LoadBannerAd(int index) {
  if (stopShowingAds || index < 0 || static_cast<std::size_t>(index) >= banner.size()) return;
  const auto at = static_cast<std::size_t>(index);
  if (at >= _bannerView.size() || !_bannerView[at]) CreateBannerViewCustom(index);
  if (at < _bannerView.size() && _bannerView[at]) _bannerView[at]->load(sdk::ads::AdRequest{});
}

void AdmobAdManager::ListenToAdEvents(const std::shared_ptr<sdk::ads::BannerView>& view, int index) {
  if (!view) return;
  const auto at = static_cast<std::size_t>(index);
  // The handlers live in the view, so they hold it weakly.
  std::weak_ptr<sdk::ads::BannerView> weakView = view;
  view->onImpression = guard_([this] { engine().log().info("banner recorded impression"); });
  view->onLoaded = guard_([this, at, index, weakView] {
    // The record is looked up by index on each call; a reference captured at registration would
    // dangle if the vector reallocated.
    bannerView& record = banner[at];
    record.bannerLoaded = true;
    // An always-showing banner is marked as showing once loaded. Any other is hidden until it is
    // asked for, except one already marked: that one is being reloaded while on display and stays
    // up.
    if (record.isAlwaysShowingAd) {
      record.isAlreadyShowing = true;
    } else if (!record.isAlreadyShowing) {
      if (auto shown = weakView.lock()) shown->hide();
    }
    // bannerRetries_ grows in retryBannerLater, so a banner that has not failed yet may have no
    // entry to reset.
    if (at < bannerRetries_.size()) bannerRetries_[at].backoff.reset();
    engine().log().info(fmt::format("Banner ad loaded: {}", index));
  });
  view->onLoadFailed = guard_([this, at, index](const sdk::ads::AdError& error) {
    // A failure without a connection takes no backoff step and queues no retry, and bannerLoaded
    // keeps its value.
    if (!engine().device().online()) return;
    banner[at].bannerLoaded = false;
    engine().log().error(fmt::format("fail to load banner: {0}", index) + error.toString());
    retryBannerLater(index);
  });
  view->onPaid = guard_([this, index](const sdk::ads::AdValue& value) {
    engine().log().info(fmt::format("admob Banner {0} paid {1}.", index, value.valueMicros));
  });
}

void AdmobAdManager::retryBannerLater(int index) {
  const auto at = static_cast<std::size_t>(index);
  if (bannerRetries_.size() < at + 1) bannerRetries_.resize(at + 1);
  Retry& retry = bannerRetries_[at];
  // One retry at a time: a second failure while one waits (a show request also loads) adds none.
  if (retry.waiting) return;
  retry.waiting = true;
  // The backoff advances only past the waiting check, so repeated failures during one wait do not
  // lengthen the next delay.
  const double delay = retry.backoff.next();
  engine().log().info(fmt::format("banner {} will be loaded again in {} s", index, delay));
  // The routine carries the raised generation and compares it on waking. If the field stood at 4,
  // the routine gets 5 and acts only while the field is still 5.
  startRoutine(retryBannerLoad(index, ++retry.generation, delay));
}

// Real time, not game time: banners stay on the pause and completion screens while the game clock
// stands at 0, and a retry that waited for the clock would leave them empty all that time.
engine::StepRoutine AdmobAdManager::retryBannerLoad(int index, std::uint64_t generation, double delay) {
  co_await engine::WaitRealSeconds{delay};
  // The reference is taken after the wait, not before it: another banner's failure may have
  // resized bannerRetries_ in the meantime.
  Retry& retry = bannerRetries_[static_cast<std::size_t>(index)];
  if (retry.generation != generation) co_return;
  // Cleared before the load, so that a new failure can queue the next retry. A banner that was
  // loaded by another request during the wait is not loaded again.
  retry.waiting = false;
  if (!banner[static_cast<std::size_t>(index)].bannerLoaded) LoadBannerAd(index);
}

void AdmobAdManager::showBannerAd(int index) {
  if (stopShowingAds || index < 0 || static_cast<std::size_t>(index) >= banner.size()) return;
  const auto at = static_cast<std::size_t>(index);
  if (at >= _bannerView.size() || !_bannerView[at]) {
    CreateBannerViewCustom(index);
    return;
  }
  bannerView& record = banner[at];
  if (record.isAlreadyShowing) return;
  // The showing mark is set only where show is called; a request that merely starts a load leaves
  // it false.
  if (!record.bannerLoaded) {
    LoadBannerAd(index);
    return;
  }
  record.isAlreadyShowing = true;
  _bannerView[at]->show();
  engine().log().info(fmt::format("Banner Showing: {}", index));
}

void AdmobAdManager::hideBanner(int index) {
  if (stopShowingAds || index < 0 || static_cast<std::size_t>(index) >= banner.size()) return;
  const auto at = static_cast<std::size_t>(index);
  if (at >= _bannerView.size() || !_bannerView[at]) return;
  // Clearing the mark sets this apart from the hiding for an app-open ad: showBannersForAppOpenAd
  // will not bring this banner back.
  banner[at].isAlreadyShowing = false;
  _bannerView[at]->hide();
  engine().log().info(fmt::format("Banner Hidden: {}", index));
}

// Hides the views but leaves their marks set, which is how showBannersForAppOpenAd knows what to
// restore. With banners 0 and 2 marked, those two are hidden now and shown again later.
void AdmobAdManager::hideBannerAdsForAppOpen() {
  setActive(blackScreen, true);
  // The view and record vectors can differ in length, so the loop ends with the shorter one.
  for (std::size_t i = 0; i < _bannerView.size() && i < banner.size(); ++i) {
    if (banner[i].isAlreadyShowing && _bannerView[i]) _bannerView[i]->hide();
  }
}

// Reads the marks as they are now, so a banner hidden through hideBanner during the ad stays
// hidden.
void AdmobAdManager::showBannersForAppOpenAd() {
  setActive(blackScreen, false);
  for (std::size_t i = 0; i < _bannerView.size() && i < banner.size(); ++i) {
    if (banner[i].isAlreadyShowing && _bannerView[i]) _bannerView[i]->show();
  }
}

// ---------------------------------------------------------------------------------------------------
// App-open ad

void AdmobAdManager::LoadAppOpenAd() {
  if (stopShowingAds) return;
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  // An ad on screen stays until the player closes it; its close, or its failure to open, loads again.
  if (appOpenAd.onScreen()) return;
  // A ready ad is given up here too, unlike in LoadInterstitialAd, which returns while it holds
  // one that can be shown.
  appOpenAd.discard();
  applyTestUnit(appOpenAdID, sdk::ads::testUnit(sdk::ads::AdFormat::AppOpen));
  appOpenAd.load(
      *ads, appOpenAdID, sdk::ads::AdRequest{}, guard_,
      [this](const std::shared_ptr<sdk::ads::AppOpenAd>& ad) { RegisterEventHandlers(ad); },
      [this](const std::optional<sdk::ads::AdError>& error) {
        engine().log().info("App open ad failed to load an ad with error : " + errorText(error));
      });
}

void AdmobAdManager::RegisterEventHandlers(const std::shared_ptr<sdk::ads::AppOpenAd>& ad) {
  ad->onOpened = guard_([this] {
    hideBannerAdsForAppOpen();
    engine().log().info("App open ad full screen content opened.");
  });
  ad->onClosed = guard_([this] {
    setActive(blackScreen, false);
    showBannersForAppOpenAd();
    engine().log().info("App open ad full screen content closed.");
    // DelayInAppOpen tests this flag, so clearing it keeps a pending resume step from opening the
    // next ad straight after this one.
    wentToBackground = false;
    LoadAppOpenAd();
  });
  ad->onFailedToOpen = guard_([this](const sdk::ads::AdError& error) {
    LoadAppOpenAd();
    // showAdmobAppOpenAd raises the black screen before the ad opens, so a failed opening has to
    // lower it again.
    setActive(blackScreen, false);
    engine().log().info("App open ad failed to open full screen content with error : " + error.toString());
  });
}

// Leaving the app only sets a flag; the ad is considered after the return and a delay. If another
// ad's callback clears wentToBackground during that delay, the return opens no app-open ad.
void AdmobAdManager::onAppPause(bool paused) {
  if (stopShowingAds || !showAppOpenAd) return;
  if (paused) {
    wentToBackground = true;
    return;
  }
  // Cancelling first leaves one pending call after several quick returns, timed from the last of
  // them.
  cancelInvoke<&AdmobAdManager::DelayInAppOpen>();
  invoke<&AdmobAdManager::DelayInAppOpen>(kAppOpenDelay);
}

void AdmobAdManager::DelayInAppOpen() {
  if (wentToBackground) showAdmobAppOpenAd();
}

bool AdmobAdManager::IsAdAvailable() const {
  return appOpenAd.ready();
}

void AdmobAdManager::showAdmobAppOpenAd() {
  if (stopShowingAds) return;
  if (IsAdAvailable()) {
    setActive(blackScreen, true);
    appOpenAd.showing()->show();
    return;
  }
  // The ad requested here serves a later call; its arrival does not open it.
  LoadAppOpenAd();
  engine().log().info("App open ad is not ready yet.");
}

// ---------------------------------------------------------------------------------------------------
// Lead-in and the shared end steps

bool AdmobAdManager::beginLeadIn() {
  // Returns true when the caller has to wait out the loading panel, and false when the time scale
  // was only recorded. With one request at scale 1 and a second during its freeze,
  // currentTimeScale stays 1.
  engine::Clock& clock = engine().clock();
  // A request that comes while an earlier lead-in holds the clock at 0 would record that 0 and leave
  // the game frozen after its ad; it keeps the time scale of the request that froze the clock.
  if (!(leadInFroze_ && clock.timeScale() == 0.0f)) currentTimeScale = clock.timeScale();
  // Recorded even when no freeze follows, since restoreTimeScale runs at the end of those requests
  // too and compares against it.
  ownTimeScaleSetting_ = clock.timeScaleSettings();
  if (!showLoadingAdsPanel) return false;
  clock.setTimeScale(0.0f);
  // The freeze is itself a setting, so the count is read again. If it went from 7 to 8, the old
  // scale is put back only while it still reads 8.
  ownTimeScaleSetting_ = clock.timeScaleSettings();
  leadInFroze_ = true;
  setActive(loadingAdPanel, true);
  return true;
}

void AdmobAdManager::restoreTimeScale() {
  // The recorded time scale goes back only when nothing but this manager's own requests has set the
  // clock since the lead-in began. A caller that set it meanwhile (a pause, a resume, a restart) keeps
  // its setting: putting the old value back would run a paused game behind its panel, or freeze a
  // running one. Settings are counted, not compared: the pause's 0 equals the lead-in's.
  engine::Clock& clock = engine().clock();
  if (clock.timeScaleSettings() == ownTimeScaleSetting_) {
    clock.setTimeScale(currentTimeScale);
    // Putting the scale back counts as a setting as well. With the new count recorded, a second
    // call, such as failToLoadAd after adClosed, writes the same scale again instead of taking the
    // first for a foreign change.
    ownTimeScaleSetting_ = clock.timeScaleSettings();
  }
  // Cleared even if the scale was not put back: the lead-in is over, and the next one must record
  // the clock as it then stands, a pause's 0 included.
  leadInFroze_ = false;
}

// Common end of a request, whether its ad closed, failed to open or was not there. Clearing
// wentToBackground keeps a pause recorded during the ad from leading to an app-open ad.
void AdmobAdManager::adClosed() {
  engine().log().info(fmt::format("{}", currentTimeScale));
  restoreTimeScale();
  setActive(loadingAdPanel, false);
  wentToBackground = false;
}

// Restores the time scale itself because the reward callback of a rewarded interstitial can get
// here before adClosed has run. Opening one result panel closes the other, here and in
// failToLoadAd.
void AdmobAdManager::rewardGarented() {
  restoreTimeScale();
  setActive(rewardGarentedPanel, true);
  setActive(failToLoadAdPanel, false);
}

void AdmobAdManager::failToLoadAd() {
  restoreTimeScale();
  setActive(rewardGarentedPanel, false);
  setActive(failToLoadAdPanel, true);
}

// ---------------------------------------------------------------------------------------------------
// Interstitial

void AdmobAdManager::LoadInterstitialAd() {
  if (stopShowingAds) return;
  // An ad on screen stays until the player closes it, whatever requests come meanwhile (a second
  // show request finds it no longer showable); its close, or its failure to open, loads again.
  if (_interstitialAd.onScreen()) return;
  // Three cases meet under this flag: an empty slot means a load is still running, a ready ad
  // needs no replacement, and a held ad that is not ready is dropped so that loading goes on.
  if (isLoadingIntersitialAd) {
    // The flag also covers a loaded ad that has not opened yet. One that expired meanwhile will never
    // open, and the flag would block every later load for the rest of the run: drop it instead.
    if (!_interstitialAd || _interstitialAd.ready()) return;
    engine().log().info("the held interstitial ad can no longer be shown; it is dropped");
    _interstitialAd.discard();
    isLoadingIntersitialAd = false;
  }
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  engine().log().info("loading intersitial ad");
  // Raised before the load call: if a failure were reported before load returned, a flag raised
  // afterwards would stay set with nothing under way.
  isLoadingIntersitialAd = true;
  _interstitialAd.discard();
  applyTestUnit(interstitialAdID, sdk::ads::testUnit(sdk::ads::AdFormat::Interstitial));
  _interstitialAd.load(
      *ads, interstitialAdID, sdk::ads::AdRequest{}, guard_,
      [this](const std::shared_ptr<sdk::ads::InterstitialAd>& ad) {
        engine().log().info("Interstitial ad loaded with response : " + ad->responseInfo());
        // Success leaves isLoadingIntersitialAd set; the handlers registered here clear it when
        // the ad opens, closes or fails to open.
        RegisterReloadHandler(ad);
      },
      [this](const std::optional<sdk::ads::AdError>& error) {
        engine().log().info("interstitial ad failed to load an ad with error : " + errorText(error));
        // No timed retry follows. The next show request that finds no ad loads again.
        isLoadingIntersitialAd = false;
      });
}

void AdmobAdManager::RegisterReloadHandler(const std::shared_ptr<sdk::ads::InterstitialAd>& ad) {
  ad->onOpened = guard_([this] {
    isLoadingIntersitialAd = false;
    wentToBackground = false;
    engine().log().info("Intersitial ad opened");
  });
  ad->onClosed = guard_([this] {
    // Must be false before LoadInterstitialAd runs: with the flag set, an empty slot passes for a
    // load under way and the reload would be skipped.
    isLoadingIntersitialAd = false;
    adClosed();
    LoadInterstitialAd();
    engine().log().info("intersitial ad closed");
  });
  ad->onFailedToOpen = guard_([this](const sdk::ads::AdError&) {
    isLoadingIntersitialAd = false;
    adClosed();
    engine().log().info("fail To load");
    LoadInterstitialAd();
    engine().log().info("intersitial ad fail to load");
  });
}

void AdmobAdManager::ShowAdmobInterstitialAd() {
  if (stopShowingAds) return;
  startRoutine(showInstersitialAd());
}

engine::StepRoutine AdmobAdManager::showInstersitialAd() {
  // Without the loading panel there is no wait, and the attempt to show follows at once.
  if (beginLeadIn()) co_await engine::WaitRealSeconds{kLeadInRealSeconds};
  // Tested after the lead-in, so an ad that arrived during the wait is used and one that expired
  // during it is not.
  if (_interstitialAd.ready()) {
    // The clock and the loading panel stay as the lead-in left them until the ad's end runs adClosed.
    _interstitialAd.showing()->show();
    co_return;
  }
  restoreTimeScale();
  LoadInterstitialAd();
  // Still needed after the restore above, because it takes down the loading panel and clears
  // wentToBackground. Its own restore at most writes the same scale again.
  adClosed();
}

// ---------------------------------------------------------------------------------------------------
// Rewarded video

void AdmobAdManager::LoadRewardedAd() {
  if (stopShowingAds || !wantToShowVideoAd) return;
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  applyTestUnit(rewardedVideoID, sdk::ads::testUnit(sdk::ads::AdFormat::Rewarded));
  // An ad on screen stays until the player closes it; its close, or its failure to open, loads again.
  if (_rewardedAd.onScreen()) return;
  _rewardedAd.discard();
  engine().log().info("Loading the rewarded ad.");
  // A retry still waiting is superseded by this load.
  const std::uint64_t generation = ++rewardedRetry_.generation;
  // Raising the generation alone is not enough: retryRewardedLater returns at once while waiting
  // is set, so a failure of this load would queue no retry.
  rewardedRetry_.waiting = false;
  rewardedLoadUnderWay_ = true;
  _rewardedAd.load(
      *ads, rewardedVideoID, sdk::ads::AdRequest{}, guard_,
      [this, generation](const std::shared_ptr<sdk::ads::RewardedAd>& ad) {
        // Only the newest load may clear the flag. If load 3 reports after load 4 has begun, the
        // flag stays set because 4 is still running.
        if (generation == rewardedRetry_.generation) rewardedLoadUnderWay_ = false;
        engine().log().info("Rewarded ad loaded with response : " + ad->responseInfo());
        rewardedRetry_.backoff.reset();
        RegisterVideoAdEventHandlers(ad);
      },
      [this, generation](const std::optional<sdk::ads::AdError>& error) {
        // A replaced load that fails late is only logged; a retry for it would compete with the
        // load that took its place.
        const bool latest = generation == rewardedRetry_.generation;
        if (latest) rewardedLoadUnderWay_ = false;
        engine().log().error("Rewarded ad failed to load an ad with error : " + errorText(error));
        // Without this the run would never see a rewarded video again.
        if (latest) retryRewardedLater();
      });
}

void AdmobAdManager::retryRewardedLater() {
  if (rewardedRetry_.waiting) return;
  rewardedRetry_.waiting = true;
  const double delay = rewardedRetry_.backoff.next();
  engine().log().info(fmt::format("the rewarded ad will be loaded again in {} s", delay));
  // The generation is passed on unchanged, unlike for banners. LoadRewardedAd raises it, and that
  // is what makes a waiting routine stale.
  startRoutine(retryRewardedLoad(rewardedRetry_.generation, delay));
}

// Real time, like the banner retry: a rewarded button may well be pressed while the clock is at 0.
engine::StepRoutine AdmobAdManager::retryRewardedLoad(std::uint64_t generation, double delay) {
  co_await engine::WaitRealSeconds{delay};
  // Either test ends a stale routine: a newer load has raised the generation and cleared waiting.
  if (generation != rewardedRetry_.generation || !rewardedRetry_.waiting) co_return;
  rewardedRetry_.waiting = false;
  LoadRewardedAd();
}

void AdmobAdManager::RegisterVideoAdEventHandlers(const std::shared_ptr<sdk::ads::RewardedAd>& ad) {
  ad->onPaid = guard_([this](const sdk::ads::AdValue& value) {
    engine().log().info(fmt::format("Rewarded ad paid {0} {1}.", value.valueMicros, value.currencyCode));
  });
  ad->onImpression = guard_([this] { engine().log().info("Rewarded ad recorded an impression."); });
  ad->onClicked = guard_([this] { engine().log().info("Rewarded ad was clicked."); });
  ad->onOpened = guard_([this] { engine().log().info("Rewarded ad full screen content opened."); });
  ad->onClosed = guard_([this] {
    adClosed();
    engine().log().info("Rewarded ad full screen content closed.");
    LoadRewardedAd();
  });
  ad->onFailedToOpen = guard_([this](const sdk::ads::AdError& error) {
    // This order matters for what the player sees: the loading panel goes away first, then
    // failToLoadAd puts up the failure panel.
    adClosed();
    failToLoadAd();
    engine().log().error("Rewarded ad failed to open full screen content with error : " + error.toString());
    LoadRewardedAd();
  });
}

void AdmobAdManager::ShowRewardedVideoAd() {
  if (stopShowingAds || !wantToShowVideoAd) return;
  startRoutine(showVideoAd());
}

engine::StepRoutine AdmobAdManager::showVideoAd() {
  if (beginLeadIn()) co_await engine::WaitRealSeconds{kLeadInRealSeconds};
  if (_rewardedAd.ready()) {
    _rewardedAd.showing()->show(guard_([this](const sdk::ads::Reward& reward) {
      engine().log().info(
          fmt::format("Rewarded ad rewarded the user. Type: {0}, amount: {1}.", reward.type, reward.amount));
    }));
    co_return;
  }
  adClosed();
  failToLoadAd();
  // The player asked for a video and found none: get one for the next request, unless one is coming
  // (or the one found is on screen: then the load waits for its close).
  if (!rewardedLoadUnderWay_) LoadRewardedAd();
}

// ---------------------------------------------------------------------------------------------------
// Rewarded interstitial

void AdmobAdManager::LoadRewardedInterstitialAd() {
  if (!wantToShowRewardedInterstitialAd) return;
  applyTestUnit(RewardeInterstitialAdID, sdk::ads::testUnit(sdk::ads::AdFormat::RewardedInterstitial));
  if (isLoadingRewardedINtersitialAd) return;
  // An ad on screen stays until the player closes it (the 1 s retry of a request that found it no
  // longer showable comes while it is up); its close loads again.
  if (_rewardedInterstitialAd.ready() || _rewardedInterstitialAd.onScreen()) return;
  sdk::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  // The early returns above have ruled out an ad that is ready or on screen, so whatever the slot
  // still holds can be dropped.
  isLoadedRewardedIntersitialAd = false;
  _rewardedInterstitialAd.discard();
  // Keeps a second call out until the load's success or failure callback clears it, and is raised
  // before the load for the same reason as in LoadInterstitialAd.
  isLoadingRewardedINtersitialAd = true;
  engine().log().info("Loading the rewarded interstitial ad.");
  sdk::ads::AdRequest request;
  // This is the one request here that carries a keyword; the other loads send a default AdRequest.
  request.keywords.emplace_back(kRewardedInterstitialKeyword);
  _rewardedInterstitialAd.load(
      *ads, RewardeInterstitialAdID, request, guard_,
      [this](const std::shared_ptr<sdk::ads::RewardedInterstitialAd>& ad) {
        engine().log().info("Rewarded interstitial ad loaded with response : " + ad->responseInfo());
        isLoadingRewardedINtersitialAd = false;
        isLoadedRewardedIntersitialAd = true;
        RegisterEventHandlers(ad);
      },
      [this](const std::optional<sdk::ads::AdError>& error) {
        engine().log().error("rewarded interstitial ad failed to load an ad with error : " +
                             errorText(error));
        isLoadingRewardedINtersitialAd = false;
        isLoadedRewardedIntersitialAd = false;
      });
}

void AdmobAdManager::RegisterEventHandlers(const std::shared_ptr<sdk::ads::RewardedInterstitialAd>& ad) {
  ad->onPaid = guard_([this](const sdk::ads::AdValue& value) {
    wentToBackground = false;
    engine().log().info(
        fmt::format("Rewarded interstitial ad paid {0} {1}.", value.valueMicros, value.currencyCode));
  });
  ad->onImpression = guard_([this] {
    // The clock gets its scale back at the impression, ahead of adClosed. The later restores write
    // the same scale, or nothing if other code has set the clock since.
    restoreTimeScale();
    wentToBackground = false;
    engine().log().info("Rewarded interstitial ad recorded an impression.");
  });
  ad->onClicked = guard_([this] { engine().log().info("Rewarded interstitial ad was clicked."); });
  ad->onOpened = guard_([this] {
    wentToBackground = false;
    engine().log().info("Rewarded interstitial ad full screen content opened.");
  });
  ad->onClosed = guard_([this] {
    adClosed();
    rewardGarented();
    engine().log().info("Rewarded interstitial ad full screen content closed.");
    // The loader clears this flag too, but only past its early returns; clearing it here covers
    // those cases.
    isLoadedRewardedIntersitialAd = false;
    // Have the next one ready rather than let the next request find none.
    LoadRewardedInterstitialAd();
  });
  ad->onFailedToOpen = guard_([this](const sdk::ads::AdError& error) {
    adClosed();
    failToLoadAd();
    // A flag left set would make LoadRewardedInterstitialAd return at once. No load is started
    // here, so the next one comes from a later request.
    isLoadingRewardedINtersitialAd = false;
    engine().log().error("Rewarded interstitial ad failed to open full screen content with error : " +
                         error.toString());
  });
}

void AdmobAdManager::ShowRewardedInterstitialAd() {
  if (stopShowingAds) return;
  startRoutine(rewardedIntersitial());
}

engine::StepRoutine AdmobAdManager::rewardedIntersitial() {
  if (beginLeadIn()) co_await engine::WaitRealSeconds{kLeadInRealSeconds};
  if (_rewardedInterstitialAd.ready()) {
    _rewardedInterstitialAd.showing()->show(guard_([this](const sdk::ads::Reward& reward) {
      engine().log().info(fmt::format("Rewarded interstitial ad rewarded the user. Type: {0}, amount: {1}.",
                                      reward.type, reward.amount));
      isLoadedRewardedIntersitialAd = false;
      // onClosed calls this as well; whichever callback comes first, the reward panel ends up open
      // and the failure panel closed.
      rewardGarented();
    }));
    co_return;
  }
  adClosed();
  failToLoadAd();
  // The load comes after a delay, and the loader's own checks turn it into nothing if an ad is by
  // then ready, loading or on screen.
  invoke<&AdmobAdManager::LoadRewardedInterstitialAd>(kRewardedInterstitialRetryDelay);
}

// Prefers the rewarded video and falls back to the rewarded interstitial. With neither ready
// nothing happens: no lead-in, no failure panel and no load.
void AdmobAdManager::Show_RewardedVideoAd_RewardedIntersitialAd() {
  if (_rewardedAd.ready()) {
    ShowRewardedVideoAd();
  } else if (_rewardedInterstitialAd.ready()) {
    ShowRewardedInterstitialAd();
  }
}

// ---------------------------------------------------------------------------------------------------
// Registration

void AdmobAdManager::bind(engine::Binder<AdmobAdManager>& binder) {
  using M = AdmobAdManager;
  // Settings are bound as fields, while held ads and run state go through getters that turn them
  // into JSON. The strings are the outside names of these members and operations, so renaming a
  // member must leave them as they are.
  binder.field("blackScreen", &M::blackScreen)
      .field("loadingAdPanel", &M::loadingAdPanel)
      .field("rewardGarentedPanel", &M::rewardGarentedPanel)
      .field("failToLoadAdPanel", &M::failToLoadAdPanel)
      .field("nextSceneName", &M::nextSceneName)
      .field("ShowTestAds", &M::ShowTestAds)
      .field("showLoadingAdsPanel", &M::showLoadingAdsPanel)
      .field("stopShowingAds", &M::stopShowingAds)
      .field("banner", &M::banner)
      .property("_bannerView",
                [](const M& m) {
                  // One entry per slot keeps the positions equal to the banner indexes: a view in
                  // slot 0 and none in slot 1 give its unit id followed by null.
                  engine::json views = engine::json::array();
                  for (const auto& view : m._bannerView) {
                    views.push_back(view ? engine::json(view->unitId()) : engine::json(nullptr));
                  }
                  return views;
                })
      .field("interstitialAdID", &M::interstitialAdID)
      .field("RewardeInterstitialAdID", &M::RewardeInterstitialAdID)
      .field("wantToShowRewardedInterstitialAd", &M::wantToShowRewardedInterstitialAd)
      .property("_rewardedInterstitialAd", [](const M& m) { return heldAd(m._rewardedInterstitialAd); })
      .property("_rewardedAd", [](const M& m) { return heldAd(m._rewardedAd); })
      .field("rewardedVideoID", &M::rewardedVideoID)
      .field("wantToShowVideoAd", &M::wantToShowVideoAd)
      .field("appOpenAdID", &M::appOpenAdID)
      .field("showAppOpenAd", &M::showAppOpenAd)
      .property("appOpenAd", [](const M& m) { return heldAd(m.appOpenAd); })
      .staticField("instance", &M::instance)
      .property("_interstitialAd", [](const M& m) { return heldAd(m._interstitialAd); })
      .property("isLoadingIntersitialAd", [](const M& m) { return engine::json(m.isLoadingIntersitialAd); })
      .property("currentTimeScale", [](const M& m) { return engine::json(m.currentTimeScale); })
      .property("wentToBackground", [](const M& m) { return engine::json(m.wentToBackground); })
      .property("isLoadingRewardedINtersitialAd",
                [](const M& m) { return engine::json(m.isLoadingRewardedINtersitialAd); })
      .property("isLoadedRewardedIntersitialAd",
                [](const M& m) { return engine::json(m.isLoadedRewardedIntersitialAd); })
      .op("showBannerAd", &M::showBannerAd)
      .op("hideBanner", &M::hideBanner)
      .op("hideBannerAdsForAppOpen", &M::hideBannerAdsForAppOpen)
      .op("showBannersForAppOpenAd", &M::showBannersForAppOpenAd)
      .op("LoadAppOpenAd", &M::LoadAppOpenAd)
      .op("showAdmobAppOpenAd", &M::showAdmobAppOpenAd)
      .op("InitAds", &M::InitAds)
      .op("LoadInterstitialAd", &M::LoadInterstitialAd)
      .op("ShowAdmobInterstitialAd", &M::ShowAdmobInterstitialAd)
      .op("LoadRewardedInterstitialAd", &M::LoadRewardedInterstitialAd)
      .op("ShowRewardedInterstitialAd", &M::ShowRewardedInterstitialAd)
      .op("Show_RewardedVideoAd_RewardedIntersitialAd", &M::Show_RewardedVideoAd_RewardedIntersitialAd)
      .op("LoadRewardedAd", &M::LoadRewardedAd)
      .op("ShowRewardedVideoAd", &M::ShowRewardedVideoAd)
      // Run by name as DelayedCalls.
      .op("LoadNextScene", &M::LoadNextScene)
      .op("DelayInAppOpen", &M::DelayInAppOpen)
      .resetStatics([] { instance = nullptr; });
}

}  // namespace game
