#pragma once

#include <string>

#include "engine/FieldCodec.h"
#include "sdk/ads/AdTypes.h"

namespace engine {

// A banner's screen position as the data stores it: 0 top, 1 bottom, 2 top-left, 3 top-right,
// 4 bottom-left, 5 bottom-right, 6 center.
template <>
struct FieldCodec<sdk::ads::AdPosition> {
  static constexpr const char* kType =
      "a screen position (0 top, 1 bottom, 2 top-left, 3 top-right, "
      "4 bottom-left, 5 bottom-right, 6 center)";
  static void decode(const json& j, sdk::ads::AdPosition& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_number_integer() || j.get<long long>() < 0 || j.get<long long>() > 6) {
      ctx.fail(where, std::string("expected ") + kType + ", found " + j.dump());
    }
    out = static_cast<sdk::ads::AdPosition>(j.get<int>());
  }
  static json encode(const sdk::ads::AdPosition& v) { return static_cast<int>(v); }
};

}  // namespace engine
