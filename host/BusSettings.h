#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace engine {
class BusTable;
}

namespace host {

// config/buses.json: every bus of the garage (name, ownership key, price, stats, livery), the variant
// lists, and the first bus's drive block, from which every other bus's drive rises by its stats
// (engine::BusTable::riseFrom). Absent, the table stays empty. Throws engine::SceneDataError naming
// the file, the place and the reason; the table is set only once the whole file is good.
class BusSettings {
 public:
  static constexpr const char* kFile = "config/buses.json";
  // The stats the drive rule reads, by their names in "statNames".
  static constexpr const char* kSpeed = "Speed";
  static constexpr const char* kPower = "Power";
  static constexpr const char* kBrakes = "Brakes";
  static constexpr const char* kHandling = "Handling";

  static void load(const std::filesystem::path& assets, engine::BusTable& table);
  // The same from the file's text already parsed; `file` names it in messages.
  static void read(const nlohmann::json& data, const char* file, engine::BusTable& table);
};

}  // namespace host
