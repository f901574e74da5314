#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sdk/SdkHandOff.h"
#include "sdk/ads/AdTypes.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/FullScreenAd.h"
#include "sdk/local/ads/SimulatedAdSettings.h"

namespace sdk::ads {

// The inside of the simulated ad network: its clock, its queue of answers that are not due yet, its
// counters and what is on screen. Ad handles reach it through a weak pointer, so a handle that
// outlives the network turns inert instead of dangling.
//
// Everything is guarded by one mutex; no method calls game code while holding it. Game code (the
// completions and events) only runs from the reports that advance() returns.
class SimulatedAdCore {
 public:
  using Report = std::function<void()>;
  using RewardCallback = std::function<void(const Reward&)>;

  struct FullScreenRecord {
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    std::uint64_t responseId = 0;
    double loadedAt = 0.0;
    // Read by queued reports on the main thread; written by destroy() on the main thread.
    std::atomic<bool> destroyed{false};
    // The rest is guarded by the core's mutex.
    bool used = false;
    bool rewarded = false;
    RewardCallback onReward;
  };

  struct BannerRecord {
    std::string unitId;
    AdSize size;  // resolved at creation
    AdPosition position = AdPosition::Top;
    std::atomic<bool> destroyed{false};
    // Guarded by the core's mutex.
    bool loaded = false;
    bool visible = false;
  };

  using LoadAnswer = std::function<void(std::shared_ptr<FullScreenRecord>, std::optional<AdError>)>;

  SimulatedAdCore(SimulatedAdSettings settings, DebugLog log);

  SimulatedAdSettings settings() const;
  // Validates first; a new seed restarts the fill-rate draws.
  void setSettings(const SimulatedAdSettings& settings);
  void update(const std::function<void(SimulatedAdSettings&)>& change);

  // Moves the clock to `now` (never backwards) and hands out every report due by then, in the order
  // the network produced them.
  std::vector<Report> advance(double now);

  void initialize(std::function<void(const InitializationStatus&)> onComplete);
  bool initialized() const;

  std::shared_ptr<BannerRecord> createBanner(const std::string& unitId, AdSize size, AdPosition position);
  void loadBanner(std::shared_ptr<BannerView> view, std::shared_ptr<BannerRecord> banner,
                  const AdRequest& request);
  void setBannerVisible(BannerRecord& banner, bool visible);
  void destroyBanner(BannerRecord& banner);

  // The answer runs as a report: with a record on success, with an error otherwise.
  void load(AdFormat format, const std::string& unitId, const AdRequest& request, LoadAnswer answer);
  bool canShow(const FullScreenRecord& ad) const;
  void show(std::shared_ptr<FullScreenAd> ad, std::shared_ptr<FullScreenRecord> record,
            RewardCallback onReward);
  void destroy(FullScreenRecord& ad);
  static std::string responseInfo(const FullScreenRecord& ad);

  int requestCount(AdFormat format) const;
  int requestCount(AdFormat format, const std::string& unitId) const;

  std::optional<AdFormat> showing() const;
  bool closeShowing();
  bool watchShowing();
  bool clickShowing();
  void failNextShow();
  BannerState bannerState(AdPosition position, SizeKind kind) const;
  AdsOnScreen onScreen() const;

 private:
  // Runs inside advance(), under the lock, at the due time; appends the reports it produces.
  using Firing = std::function<void(double due, std::vector<Report>& out)>;

  void schedule(double due, Firing firing);
  void scheduleEvent(std::shared_ptr<FullScreenAd> ad, std::shared_ptr<FullScreenRecord> record,
                     std::function<void(FullScreenAd&)> event);
  // Counts and describes a request, and decides its answer: no error means it fills.
  std::optional<AdError> takeRequest(AdFormat format, const std::string& unitId, const AdRequest& request,
                                     std::string& logLine);
  bool expired(const FullScreenRecord& ad) const;
  AdSize resolve(AdSize size) const;
  void log(const std::string& line) const;

  mutable std::mutex mutex_;
  SimulatedAdSettings settings_;
  DebugLog log_;
  std::mt19937_64 rng_;
  double now_ = 0.0;
  std::uint64_t nextSeq_ = 0;
  std::uint64_t nextResponseId_ = 1;
  std::map<std::pair<double, std::uint64_t>, Firing> pending_;

  bool initStarted_ = false;
  double readyAt_ = 0.0;

  std::map<AdFormat, int> requestsByFormat_;
  std::map<std::pair<AdFormat, std::string>, int> requestsByUnit_;
  std::uint64_t requestNumber_ = 0;

  struct Showing {
    std::shared_ptr<FullScreenAd> ad;
    std::shared_ptr<FullScreenRecord> record;
    double shownAt = 0.0;
  };
  std::optional<Showing> showing_;
  bool failNextShow_ = false;
  std::vector<std::weak_ptr<BannerRecord>> banners_;
};

}  // namespace sdk::ads
