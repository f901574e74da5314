#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/NameTable.h"

namespace sdk::ads {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 5;

// The words of the play scripts and the command line; the settings files once spelt the two-word
// formats with a hyphen, still read.
inline constexpr base::NameTable<AdFormat, 7> kAdFormatNames{{{
    {AdFormat::Banner, "banner"},
    {AdFormat::Interstitial, "interstitial"},
    {AdFormat::Rewarded, "rewarded"},
    {AdFormat::RewardedInterstitial, "rewarded_interstitial"},
    {AdFormat::AppOpen, "app_open"},
    {AdFormat::RewardedInterstitial, "rewarded-interstitial", true},
    {AdFormat::AppOpen, "app-open", true},
}}};

// Every unit id that starts with this prefix is one of the ad network's published test units.
inline constexpr std::string_view kTestUnitPrefix = "ca-app-pub-3940256099942544/";
bool isTestUnit(std::string_view unitId);

enum class AdErrorCode {
  Internal = 0,
  InvalidRequest = 1,
  Network = 2,
  NoFill = 3,
  AdAlreadyUsed = 4,
  AdExpired = 5,
  AnotherAdShowing = 6,
};

struct AdError {
  AdErrorCode code = AdErrorCode::Internal;
  std::string message;

  // The form that goes into log lines, e.g. "Code: 3, Message: No fill: ...".
  std::string toString() const;
};

// What one impression earned, in micros of the currency (1'000'000 = one unit).
struct AdValue {
  std::int64_t valueMicros = 0;
  std::string currencyCode;
};

struct Reward {
  std::string type;
  double amount = 0.0;
};

struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

struct InitializationStatus {
  // Adapter name -> whether it finished starting.
  std::map<std::string, bool> adapters;
};

// The kinds a banner size comes in; the network's player side reports banners by kind.
enum class SizeKind { Standard, Rectangle, Adaptive, Smart, Iab, Leaderboard };

inline constexpr base::NameTable<SizeKind, 6> kSizeKindNames{{{
    {SizeKind::Standard, "standard"},
    {SizeKind::Rectangle, "rectangle"},
    {SizeKind::Adaptive, "adaptive"},
    {SizeKind::Smart, "smart"},
    {SizeKind::Iab, "iab"},
    {SizeKind::Leaderboard, "leaderboard"},
}}};

struct AdSize {
  // Passed as the width of an adaptive size: the whole screen width.
  static constexpr int kFullWidth = -1;

  SizeKind kind = SizeKind::Standard;
  int width = 320;
  // 0 for the sizes whose height the SDK picks when the banner is created (adaptive, smart).
  int height = 50;

  static AdSize standard() { return {SizeKind::Standard, 320, 50}; }
  static AdSize mediumRectangle() { return {SizeKind::Rectangle, 300, 250}; }
  static AdSize iab() { return {SizeKind::Iab, 468, 60}; }
  static AdSize leaderboard() { return {SizeKind::Leaderboard, 728, 90}; }
  static AdSize smart() { return {SizeKind::Smart, kFullWidth, 0}; }
  // Anchored adaptive banner for the orientation the screen has when the banner is created.
  static AdSize currentOrientationAnchoredAdaptive(int width) { return {SizeKind::Adaptive, width, 0}; }

  bool operator==(const AdSize&) const = default;
};

// The numbers are what settings and scene data stored before they named positions by word, and
// still may.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

inline constexpr base::NameTable<AdPosition, 7> kAdPositionNames{{{
    {AdPosition::Top, "top"},
    {AdPosition::Bottom, "bottom"},
    {AdPosition::TopLeft, "top-left"},
    {AdPosition::TopRight, "top-right"},
    {AdPosition::BottomLeft, "bottom-left"},
    {AdPosition::BottomRight, "bottom-right"},
    {AdPosition::Center, "center"},
}}};

enum class BannerState { None, Hidden, Visible };

inline constexpr base::NameTable<BannerState, 3> kBannerStateNames{{{
    {BannerState::Visible, "visible"},
    {BannerState::Hidden, "hidden"},
    {BannerState::None, "none"},
}}};

// What the network has on the screen now, for whatever draws it over the game.
struct AdsOnScreen {
  struct Banner {
    AdPosition position = AdPosition::Top;
    AdSize size;  // as resolved at creation
    std::string unitId;
  };
  struct FullScreen {
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    double shownAt = 0.0;   // the network's real time when it came on screen
    bool rewarded = false;  // a rewarded kind whose reward has been earned
  };
  // Loaded, shown banners, oldest first.
  std::vector<Banner> banners;
  std::optional<FullScreen> fullScreen;
};

}  // namespace sdk::ads
