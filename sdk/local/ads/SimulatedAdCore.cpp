/*
 * Simulates an ad network in memory, on a clock that moves only in advance(). Requests, shows and
 * player actions queue firings by due time; advance() runs those that are due and returns the
 * reports they produce, for the caller to deliver. Firings run with the mutex held and so must not
 * call the locking methods, while reports are run after advance() has released it. Ad and banner
 * events look at the record's destroyed flag at the last moment, so destroying an ad also silences
 * reports already queued. Full-screen ads share one showing slot, filled by show() and emptied by
 * closeShowing() or destroy().
 */
#include "sdk/local/ads/SimulatedAdCore.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace sdk::ads {

namespace {

// Frames hand in real time as sums of 1/60 s; an answer due at exactly a frame's time must not slip to
// the next frame because of rounding.
constexpr double kTimeSlack = 1e-9;

constexpr double kHour = 3600.0;

const Reward kSimulatedReward{"coins", 10.0};

// Seconds from load to expiry: 14'400 for an app-open ad, 3'600 for the other formats.
double lifetime(AdFormat format) {
  return format == AdFormat::AppOpen ? 4.0 * kHour : 1.0 * kHour;
}

AdValue paidValue(AdFormat format) {
  // Indexed by the enum's value, so the order must match AdFormat. Rewarded is 2 and gets 40'000
  // micros, which is 0.04 USD.
  static constexpr std::int64_t kMicros[kAdFormatCount] = {1'000, 20'000, 40'000, 30'000, 15'000};
  return AdValue{kMicros[static_cast<std::size_t>(format)], "USD"};
}

bool isRewardedFormat(AdFormat format) {
  return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
}

}  // namespace

SimulatedAdCore::SimulatedAdCore(SimulatedAdSettings settings, DebugLog log)
    : settings_(std::move(settings)), log_(std::move(log)) {
  settings_.validate();
  // A fixed seed makes the same series of requests draw the same fills on every run.
  rng_.seed(settings_.seed);
}

SimulatedAdSettings SimulatedAdCore::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void SimulatedAdCore::setSettings(const SimulatedAdSettings& settings) {
  settings.validate();
  std::lock_guard lock(mutex_);
  // Reseeding only when the seed differs lets other settings change mid-run without restarting the
  // series of draws.
  if (settings.seed != settings_.seed) rng_.seed(settings.seed);
  settings_ = settings;
}

void SimulatedAdCore::update(const std::function<void(SimulatedAdSettings&)>& change) {
  SimulatedAdSettings changed = settings();
  // Runs on a copy with the mutex free, so the change may call this object's methods without a
  // deadlock.
  change(changed);
  setSettings(changed);
}

std::vector<SimulatedAdCore::Report> SimulatedAdCore::advance(double now) {
  std::vector<Report> out;
  std::lock_guard lock(mutex_);
  // The clock never runs backwards; an earlier time leaves it where it was.
  now_ = std::max(now_, now);
  // A firing may schedule more work (never due before itself), so take one entry at a time.
  while (!pending_.empty() && pending_.begin()->first.first <= now_ + kTimeSlack) {
    // Taken out of the map before it runs, so the firing can schedule more work while its own
    // entry stays valid.
    auto node = pending_.extract(pending_.begin());
    // The firing gets its own due time, not the frame's: one due at 2.50 and run by a frame at
    // 2.51 is given 2.50.
    node.mapped()(node.key().first, out);
  }
  return out;
}

// The caller holds mutex_. The sequence number keeps firings with the same due time apart and runs
// them in the order they were scheduled.
void SimulatedAdCore::schedule(double due, Firing firing) {
  pending_.emplace(std::make_pair(due, nextSeq_++), std::move(firing));
}

void SimulatedAdCore::log(const std::string& line) const {
  if (log_) log_(line);
}

void SimulatedAdCore::initialize(std::function<void(const InitializationStatus&)> onComplete) {
  std::lock_guard lock(mutex_);
  if (!initStarted_) {
    initStarted_ = true;
    readyAt_ = now_ + settings_.initDelay;
  }
  // Later calls share the first call's ready time. With a delay of 0.5, a first call at 1.0 and a
  // second at 1.2 both complete at 1.5, while a call at 3.0 is due at once and reported by the
  // next advance().
  schedule(std::max(readyAt_, now_), [onComplete = std::move(onComplete)](double, std::vector<Report>& out) {
    out.push_back([onComplete] {
      if (onComplete) onComplete(InitializationStatus{{{"simulated", true}}});
    });
  });
}

bool SimulatedAdCore::initialized() const {
  std::lock_guard lock(mutex_);
  // Goes by the clock, not by whether a completion has been run.
  return initStarted_ && readyAt_ <= now_ + kTimeSlack;
}

// Counts the request, writes its log line and decides its outcome; no error means it fills. The
// caller holds mutex_. Counting comes first, so offline and invalid requests are in the counts
// too.
std::optional<AdError> SimulatedAdCore::takeRequest(AdFormat format, const std::string& unitId,
                                                    const AdRequest& request, std::string& logLine) {
  ++requestsByFormat_[format];
  ++requestsByUnit_[{format, unitId}];
  std::vector<std::string> extras;
  for (const auto& [key, value] : request.extras) extras.push_back(key + "=" + value);
  logLine = fmt::format("ad request #{}: {} unit '{}' keywords [{}] extras [{}]", ++requestNumber_,
                        kAdFormatNames.word(format), unitId, fmt::join(request.keywords, ", "),
                        fmt::join(extras, ", "));

  if (settings_.offline) {
    return AdError{AdErrorCode::Network, "Network error: the device is offline, the request was not sent."};
  }
  if (unitId.empty())
    return AdError{AdErrorCode::InvalidRequest, "Invalid request: the ad unit id is empty."};
  bool fills = settings_.fills(format);
  // Test units and formats set not to fill take no random number, so they do not shift the draws
  // of other requests.
  if (fills && !isTestUnit(unitId)) {
    // 53 random bits give a uniform double in [0, 1) that is the same on every standard library.
    const double draw = static_cast<double>(rng_() >> 11) * 0x1.0p-53;
    // The strict comparison makes a rate of 0 never fill and a rate of 1 always fill. At 0.75, a
    // draw of 0.6 fills and a draw of 0.75 does not.
    fills = draw < settings_.fillRate;
  }
  if (!fills) return AdError{AdErrorCode::NoFill, "No fill: the ad network had no ad for this request."};
  return std::nullopt;
}

void SimulatedAdCore::load(AdFormat format, const std::string& unitId, const AdRequest& request,
                           LoadAnswer answer) {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    // The outcome is settled when the request is made, so settings changed during the latency do
    // not affect it.
    std::optional<AdError> error = takeRequest(format, unitId, request, line);
    // Taken by failed loads as well, so the ids of filled ads can have gaps.
    const std::uint64_t responseId = nextResponseId_++;
    schedule(now_ + settings_.latency, [format, unitId, responseId, error = std::move(error),
                                        answer = std::move(answer)](double due, std::vector<Report>& out) {
      if (error) {
        out.push_back([answer, error] { answer(nullptr, error); });
        return;
      }
      auto record = std::make_shared<FullScreenRecord>();
      record->format = format;
      record->unitId = unitId;
      record->responseId = responseId;
      // Expiry counts from the moment the answer arrived, not from the frame that hands it over.
      record->loadedAt = due;
      out.push_back([answer, record] { answer(record, std::nullopt); });
    });
  }
  // Logged after the lock is released, so the log function may call this object.
  log(line);
}

bool SimulatedAdCore::expired(const FullScreenRecord& ad) const {
  // The caller holds mutex_. An interstitial loaded at 100 expires at 3'700, and that exact moment
  // already counts as expired.
  return now_ + kTimeSlack >= ad.loadedAt + lifetime(ad.format);
}

bool SimulatedAdCore::canShow(const FullScreenRecord& ad) const {
  std::lock_guard lock(mutex_);
  return !ad.destroyed && !ad.used && !expired(ad);
}

// Queues one event of a full-screen ad; the caller holds mutex_. It is due now, but is reported by
// the next advance(), never inside the call that caused it. The captured pointers keep the ad and
// its record alive until then.
void SimulatedAdCore::scheduleEvent(std::shared_ptr<FullScreenAd> ad,
                                    std::shared_ptr<FullScreenRecord> record,
                                    std::function<void(FullScreenAd&)> event) {
  schedule(now_, [ad = std::move(ad), record = std::move(record), event = std::move(event)](
                     double, std::vector<Report>& out) {
    out.push_back([ad, record, event] {
      if (!record->destroyed) event(*ad);
    });
  });
}

void SimulatedAdCore::show(std::shared_ptr<FullScreenAd> ad, std::shared_ptr<FullScreenRecord> record,
                           RewardCallback onReward) {
  std::lock_guard lock(mutex_);
  // A destroyed ad gets no failure report either, as its events have ended for good.
  if (record->destroyed) return;
  std::optional<AdError> error;
  // The first match decides the error: an ad that is both used and expired reports AdAlreadyUsed.
  if (record->used) {
    error = AdError{AdErrorCode::AdAlreadyUsed, "The ad has already been shown."};
  } else if (expired(*record)) {
    error = AdError{AdErrorCode::AdExpired, "The ad has expired; load a new one."};
  } else if (showing_) {
    // The ad stays unused: it can still be shown once the other one has closed.
    error = AdError{AdErrorCode::AnotherAdShowing, "Another full-screen ad is already showing."};
  } else if (failNextShow_) {
    // The forced failure is spent here, by the first show that passes the checks above, and it
    // uses up the ad as well.
    failNextShow_ = false;
    record->used = true;
    error = AdError{AdErrorCode::Internal, "The ad failed to present."};
  }
  if (error) {
    scheduleEvent(std::move(ad), std::move(record), [error = *error](FullScreenAd& a) {
      if (a.onFailedToOpen) a.onFailedToOpen(error);
    });
    return;
  }
  record->used = true;
  record->onReward = std::move(onReward);
  // The slot shares ownership, so the ad lives on while it is showing even if the game drops its
  // handle.
  showing_ = Showing{ad, record, now_};
  // These three events have the same due time, so the order of the calls is the order the game
  // sees: opened, impression, paid.
  scheduleEvent(ad, record, [](FullScreenAd& a) {
    if (a.onOpened) a.onOpened();
  });
  scheduleEvent(ad, record, [](FullScreenAd& a) {
    if (a.onImpression) a.onImpression();
  });
  scheduleEvent(ad, record, [value = paidValue(record->format)](FullScreenAd& a) {
    if (a.onPaid) a.onPaid(value);
  });
}

void SimulatedAdCore::destroy(FullScreenRecord& ad) {
  std::lock_guard lock(mutex_);
  ad.destroyed = true;
  ad.onReward = nullptr;
  // Frees the slot only if this very ad holds it. Another ad can then be shown at once, and no
  // closed event is sent.
  if (showing_ && showing_->record.get() == &ad) showing_.reset();
}

std::string SimulatedAdCore::responseInfo(const FullScreenRecord& ad) {
  return fmt::format("Response ID: sim-{}, Adapter: simulated, Format: {}, Unit: {}", ad.responseId,
                     kAdFormatNames.word(ad.format), ad.unitId);
}

int SimulatedAdCore::requestCount(AdFormat format) const {
  std::lock_guard lock(mutex_);
  auto it = requestsByFormat_.find(format);
  return it == requestsByFormat_.end() ? 0 : it->second;
}

int SimulatedAdCore::requestCount(AdFormat format, const std::string& unitId) const {
  std::lock_guard lock(mutex_);
  auto it = requestsByUnit_.find({format, unitId});
  return it == requestsByUnit_.end() ? 0 : it->second;
}

std::optional<AdFormat> SimulatedAdCore::showing() const {
  std::lock_guard lock(mutex_);
  if (!showing_) return std::nullopt;
  return showing_->record->format;
}

bool SimulatedAdCore::closeShowing() {
  std::lock_guard lock(mutex_);
  if (!showing_) return false;
  Showing closing = std::move(*showing_);
  // Emptied before the closed event is reported, so an onClosed handler can show the next ad
  // straight away.
  showing_.reset();
  // A reward already earned is not lost: watchShowing() put its own copy of the callback in an
  // event queued ahead of the closed one.
  closing.record->onReward = nullptr;
  scheduleEvent(std::move(closing.ad), std::move(closing.record), [](FullScreenAd& a) {
    if (a.onClosed) a.onClosed();
  });
  return true;
}

bool SimulatedAdCore::watchShowing() {
  std::lock_guard lock(mutex_);
  // The rewarded flag limits each ad to one reward; a second call returns false.
  if (!showing_ || !isRewardedFormat(showing_->record->format) || showing_->record->rewarded) return false;
  showing_->record->rewarded = true;
  scheduleEvent(showing_->ad, showing_->record, [onReward = showing_->record->onReward](FullScreenAd&) {
    if (onReward) onReward(kSimulatedReward);
  });
  return true;
}

bool SimulatedAdCore::clickShowing() {
  std::lock_guard lock(mutex_);
  if (!showing_) return false;
  scheduleEvent(showing_->ad, showing_->record, [](FullScreenAd& a) {
    if (a.onClicked) a.onClicked();
  });
  return true;
}

void SimulatedAdCore::failNextShow() {
  std::lock_guard lock(mutex_);
  failNextShow_ = true;
}

// Turns a requested size into real dimensions for the current screen settings. It reads settings_
// without locking, so the caller holds mutex_.
AdSize SimulatedAdCore::resolve(AdSize size) const {
  const int screenWidth = settings_.screenWidth;
  const int screenHeight = settings_.screenHeight;
  // A square screen counts as portrait.
  const bool portrait = screenHeight >= screenWidth;
  switch (size.kind) {
    case SizeKind::Adaptive: {
      size.width = size.width == AdSize::kFullWidth || size.width <= 0 ? screenWidth : size.width;
      // The height follows the width in portrait, the short screen side in landscape.
      const double basis = portrait ? size.width : screenHeight;
      // A full-width banner on a 360 by 800 screen is 54 high (360 * 0.15). A width of 320 gives
      // 48, raised to 50 in portrait; 800 gives 120, cut to 90. In landscape the lower limit is
      // 32.
      size.height = std::clamp(static_cast<int>(std::lround(basis * 0.15)), portrait ? 50 : 32, 90);
      break;
    }
    case SizeKind::Smart:
      size.width = screenWidth;
      // Heights up to 400 give 32, 401 to 720 give 50, and taller screens give 90.
      size.height = screenHeight <= 400 ? 32 : screenHeight <= 720 ? 50 : 90;
      break;
    default:
      break;
  }
  return size;
}

std::shared_ptr<SimulatedAdCore::BannerRecord> SimulatedAdCore::createBanner(const std::string& unitId,
                                                                             AdSize size,
                                                                             AdPosition position) {
  std::lock_guard lock(mutex_);
  auto banner = std::make_shared<BannerRecord>();
  banner->unitId = unitId;
  // Resolved once, so a later change of the screen settings does not resize this banner.
  banner->size = resolve(size);
  banner->position = position;
  // The list holds weak pointers and does not keep banners alive; entries whose banner is gone are
  // dropped here.
  std::erase_if(banners_, [](const std::weak_ptr<BannerRecord>& b) { return b.expired(); });
  banners_.push_back(banner);
  return banner;
}

void SimulatedAdCore::loadBanner(std::shared_ptr<BannerView> view, std::shared_ptr<BannerRecord> banner,
                                 const AdRequest& request) {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    // Returns before the request is counted or logged.
    if (banner->destroyed) return;
    std::optional<AdError> error = takeRequest(AdFormat::Banner, banner->unitId, request, line);
    schedule(now_ + settings_.latency, [view = std::move(view), banner = std::move(banner),
                                        error = std::move(error)](double, std::vector<Report>& out) {
      // The banner may have been destroyed during the latency; it must not become loaded again.
      if (banner->destroyed) return;
      // The helper's references are valid only while this firing runs, so the report it queues
      // copies both pointers.
      auto guarded = [&out, &view, &banner](std::function<void(BannerView&)> event) {
        out.push_back([view, banner, event = std::move(event)] {
          if (!banner->destroyed) event(*view);
        });
      };
      if (error) {
        // A failed reload also takes down a banner that an earlier load had put on screen.
        banner->loaded = false;
        banner->visible = false;
        guarded([error = *error](BannerView& v) {
          if (v.onLoadFailed) v.onLoadFailed(error);
        });
        return;
      }
      banner->loaded = true;
      // Overrides an earlier setBannerVisible(false), so loading a hidden banner again shows it.
      banner->visible = true;
      guarded([](BannerView& v) {
        if (v.onLoaded) v.onLoaded();
      });
      guarded([](BannerView& v) {
        if (v.onImpression) v.onImpression();
      });
      guarded([](BannerView& v) {
        if (v.onPaid) v.onPaid(paidValue(AdFormat::Banner));
      });
    });
  }
  log(line);
}

void SimulatedAdCore::setBannerVisible(BannerRecord& banner, bool visible) {
  std::lock_guard lock(mutex_);
  // Has no effect on screen until the banner has loaded, and a finished load overwrites it.
  banner.visible = visible;
}

void SimulatedAdCore::destroyBanner(BannerRecord& banner) {
  std::lock_guard lock(mutex_);
  banner.destroyed = true;
  banner.loaded = false;
  banner.visible = false;
  std::erase_if(banners_, [&banner](const std::weak_ptr<BannerRecord>& b) {
    auto locked = b.lock();
    return !locked || locked.get() == &banner;
  });
}

BannerState SimulatedAdCore::bannerState(AdPosition position, SizeKind kind) const {
  std::lock_guard lock(mutex_);
  BannerState state = BannerState::None;
  for (const auto& weak : banners_) {
    auto banner = weak.lock();
    if (!banner || banner->destroyed || !banner->loaded) continue;
    if (banner->position != position || banner->size.kind != kind) continue;
    // One visible banner settles the answer. A hidden one is only remembered, as a later banner
    // with the same position and kind may be visible.
    if (banner->visible) return BannerState::Visible;
    state = BannerState::Hidden;
  }
  return state;
}

AdsOnScreen SimulatedAdCore::onScreen() const {
  std::lock_guard lock(mutex_);
  AdsOnScreen screen;
  // The list is in creation order, which puts the oldest banner first in the result.
  for (const auto& weak : banners_) {
    auto banner = weak.lock();
    if (!banner || banner->destroyed || !banner->loaded || !banner->visible) continue;
    screen.banners.push_back({banner->position, banner->size, banner->unitId});
  }
  if (showing_) {
    screen.fullScreen = AdsOnScreen::FullScreen{showing_->record->format, showing_->record->unitId,
                                                showing_->shownAt, showing_->record->rewarded};
  }
  return screen;
}

}  // namespace sdk::ads
