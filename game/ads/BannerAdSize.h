#pragma once

#include <string>

#include "base/NameTable.h"
#include "engine/FieldCodec.h"

namespace game {

// The sizes a configured banner may ask for. The values are what the data stored before it named
// sizes, and still may.
enum class BannerAdSize : int {
  Banner = 0,
  MediumRectangle = 1,
  IABBanner = 2,
  Leaderboard = 3,
  adaptiveSize = 4,
};

// The words of the SDK's size kinds each size makes, so a setting reads as a play script's
// `expect banner` does.
inline constexpr base::NameTable<BannerAdSize, 5> kBannerAdSizeNames{{{
    {BannerAdSize::Banner, "standard"},
    {BannerAdSize::MediumRectangle, "rectangle"},
    {BannerAdSize::IABBanner, "iab"},
    {BannerAdSize::Leaderboard, "leaderboard"},
    {BannerAdSize::adaptiveSize, "adaptive"},
}}};

}  // namespace game

namespace engine {

// Its word ("adaptive") or its number (0 Banner to 4 adaptiveSize); written as the word. Anything
// else is bad data, refused at load.
template <>
struct FieldCodec<game::BannerAdSize> {
  static constexpr const char* kType = "a banner size";
  static void decode(const json& j, game::BannerAdSize& out, LoadContext& ctx, const std::string& where) {
    const auto& names = game::kBannerAdSizeNames;
    if (j.is_string()) {
      if (auto value = names.parse(j.get<std::string>())) {
        out = *value;
        return;
      }
    } else if (j.is_number_integer() && j.get<long long>() >= 0 &&
               j.get<long long>() <= static_cast<long long>(game::BannerAdSize::adaptiveSize)) {
      out = static_cast<game::BannerAdSize>(j.get<int>());
      return;
    }
    ctx.fail(where, "expected a banner size, " + names.wordList() + " (or its number, 0 to 4), found " +
                        base::excerptOf(j));
  }
  static json encode(const game::BannerAdSize& v) { return std::string(game::kBannerAdSizeNames.word(v)); }
};

}  // namespace engine
