#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sdk/SdkHandOff.h"
#include "sdk/ads/AdsSdk.h"
#include "sdk/local/ads/SimulatedAdSettings.h"

namespace sdk::ads {

class SimulatedAdCore;
class DeliveryWorker;

// The ad network the game plays against when no real one is there, and the one tests use. It keeps
// the real network's published contract: answers arrive after a latency, full-screen ads show once
// and expire, banners appear when they load. Time only moves through advance(), so runs repeat.
//
// Every report (completion or event) is posted through PostToMain during advance(); none runs inside
// the call that caused it. With Settings::threaded the posting happens on a worker thread, as with a
// real SDK, but advance() waits for it, so both modes deliver at the same frame.
class SimulatedAdNetwork final : public AdsSdk {
 public:
  using Settings = SimulatedAdSettings;

  // Throws std::invalid_argument on bad settings or an empty PostToMain.
  SimulatedAdNetwork(Settings settings, PostToMain postToMain, DebugLog log = {});
  ~SimulatedAdNetwork() override;
  SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
  SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

  void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
  std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override;
  void loadInterstitial(const std::string& unitId, const AdRequest& request,
                        LoadCallback<InterstitialAd> onLoaded) override;
  void loadRewarded(const std::string& unitId, const AdRequest& request,
                    LoadCallback<RewardedAd> onLoaded) override;
  void loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                LoadCallback<RewardedInterstitialAd> onLoaded) override;
  void loadAppOpen(const std::string& unitId, const AdRequest& request,
                   LoadCallback<AppOpenAd> onLoaded) override;

  // `realSeconds` is real time since start; the frame loop calls this once per frame.
  void advance(double realSeconds);
  bool initialized() const;

  // Settings can change between frames (scripts do). Each setter validates and throws
  // std::invalid_argument naming the field.
  Settings settings() const;
  void setSettings(const Settings& settings);
  void setInitDelay(double seconds);
  void setLatency(double seconds);
  void setFill(AdFormat format, bool on);
  void setFillRate(double rate);
  void setOffline(bool offline);
  void setSeed(std::uint64_t seed);
  void setThreaded(bool threaded);
  void setScreenSize(int width, int height);

  // Load requests so far, of a format and of a format for one unit.
  int requestCount(AdFormat format) const;
  int requestCount(AdFormat format, const std::string& unitId) const;

  // The player's side. The format of the full-screen ad on screen, if any.
  std::optional<AdFormat> showing() const;
  // The player closes the ad on screen: closed event. False when nothing is on screen.
  bool closeShowing();
  // The player watches the rewarded ad on screen to its reward: the reward callback runs, the ad stays
  // on screen until closed. False when no rewarded ad is on screen or it already rewarded.
  bool watchShowing();
  // The player taps the ad on screen: clicked event. False when nothing is on screen.
  bool clickShowing();
  // The next show() fails to open: failed-to-open event, nothing on screen.
  void failNextShow();
  // What is at a place: Visible if any loaded banner of that kind is shown there, else Hidden if one is
  // loaded but hidden, else None.
  BannerState bannerState(AdPosition position, SizeKind kind) const;
  // Every banner and full-screen ad on screen now, as a player would see them.
  AdsOnScreen onScreen() const;

 private:
  template <class Ad>
  void loadFullScreen(AdFormat format, const std::string& unitId, const AdRequest& request,
                      LoadCallback<Ad> onLoaded);

  std::shared_ptr<SimulatedAdCore> core_;
  PostToMain post_;
  std::unique_ptr<DeliveryWorker> worker_;
};

}  // namespace sdk::ads
