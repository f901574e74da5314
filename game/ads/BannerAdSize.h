#pragma once

#include <string>

#include "engine/FieldCodec.h"

namespace game {

// The sizes a configured banner may ask for. The values are what the data stores.
enum class BannerAdSize : int {
  Banner = 0,
  MediumRectangle = 1,
  IABBanner = 2,
  Leaderboard = 3,
  adaptiveSize = 4,
};

}  // namespace game

namespace engine {

// Stored as its integer value; a value outside the list is bad data, refused at load.
template <>
struct FieldCodec<game::BannerAdSize> {
  static constexpr const char* kType =
      "a banner size (0 Banner, 1 MediumRectangle, 2 IABBanner, 3 Leaderboard, "
      "4 adaptiveSize)";
  static void decode(const json& j, game::BannerAdSize& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_number_integer() || j.get<long long>() < 0 || j.get<long long>() > 4) {
      ctx.fail(where, std::string("expected ") + kType + ", found " + j.dump());
    }
    out = static_cast<game::BannerAdSize>(j.get<int>());
  }
  static json encode(const game::BannerAdSize& v) { return static_cast<int>(v); }
};

}  // namespace engine
