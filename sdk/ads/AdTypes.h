#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::ads {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 5;

std::string_view toString(AdFormat format);
// Accepts the names toString gives ("banner", "interstitial", "rewarded", "rewarded-interstitial",
// "app-open"); anything else is std::nullopt.
std::optional<AdFormat> adFormatFromString(std::string_view name);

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

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

enum class BannerState { None, Hidden, Visible };

}  // namespace sdk::ads
