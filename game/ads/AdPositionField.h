#pragma once

#include <string>

#include "engine/FieldCodec.h"
#include "sdk/ads/AdTypes.h"

namespace engine {

// A banner's screen position: its word ("bottom"), or the number the data stored before it named
// positions (0 top, 1 bottom, 2 top-left, 3 top-right, 4 bottom-left, 5 bottom-right, 6 center).
// Written as the word.
template <>
struct FieldCodec<sdk::ads::AdPosition> {
  static constexpr const char* kType = "a screen position";
  static void decode(const json& j, sdk::ads::AdPosition& out, LoadContext& ctx, const std::string& where) {
    const auto& names = sdk::ads::kAdPositionNames;
    if (j.is_string()) {
      if (auto value = names.parse(j.get<std::string>())) {
        out = *value;
        return;
      }
    } else if (j.is_number_integer() && j.get<long long>() >= 0 &&
               j.get<long long>() <= static_cast<long long>(sdk::ads::AdPosition::Center)) {
      out = static_cast<sdk::ads::AdPosition>(j.get<int>());
      return;
    }
    ctx.fail(where, "expected a screen position, " + names.wordList() + " (or its number, 0 to 6), found " +
                        base::excerptOf(j));
  }
  static json encode(const sdk::ads::AdPosition& v) {
    return std::string(sdk::ads::kAdPositionNames.word(v));
  }
};

}  // namespace engine
