#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/BusTable.h"

namespace window {

// A picture made by code. Alpha is not see-through: it says how much the object's colour tints the
// texel (1 tinted, 0 the texel's own colour), so one grass texture serves every green and a bus's
// livery takes each bus's paint while its windows stay glass.
struct TextureData {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // Stretched once over each face (a flag, a livery) rather than repeated every `repeat` metres.
  bool fit = false;
  float repeat = 4.0f;
};

// The texture of that name; false for a name no texture has (the object is then drawn in its plain
// colour). Names: grass, snow, ground (the terrain's grain), road_asphalt, road_gravel, road_dirt,
// road_snow (a road's surface across its width, kerb to kerb, with its markings), asphalt, mud, water,
// planks, bark, leaves, rock, concrete, facade, glass, tyre, rim, floor, wall, livery (a white stripe, the
// body tinted by the object's colour), busN_gate for each bus N of `buses` (its livery from the table,
// painted; a bus outside the table has none), flag_0 to flag_5.
bool buildTexture(std::string_view name, TextureData& out, const engine::BusTable& buses);

// N of a name "busN_gate" (N written without sign or leading zero); nullopt for any other name.
std::optional<long long> liveryIndex(std::string_view name);

}  // namespace window
