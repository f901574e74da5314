/*
 * Turns the parsed bus settings into the engine's bus table, checking the values on the way.
 * read() goes from the stat names to the places of the four stats the drive rule needs, then to
 * the variant lists, the first bus's drive and the buses in order, each later drive being computed
 * from the first. The Reader helpers throw at the first bad value with the path to it. The table
 * is touched once, at the end.
 */
#include "host/BusSettings.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/BoundedJson.h"
#include "engine/BusTable.h"
#include "engine/ProgressStore.h"
#include "engine/SceneDataError.h"
#include "engine/SceneDataReader.h"
#include "engine/VehicleReader.h"
#include "host/SettingsFile.h"

namespace host {

namespace {

using nlohmann::json;

// Reads one file's values, each refusal naming the file and the place.
class Reader {
 public:
  explicit Reader(const char* file) : file_(file) {}
  const char* file() const { return file_; }

  [[noreturn]] void fail(const std::string& where, const std::string& reason) const {
    throw engine::SceneDataError(file_, where, reason);
  }

  // Every key of `object` is known and every required one is there.
  void keys(const json& object, const std::string& where,
            std::initializer_list<std::string_view> known) const {
    if (!object.is_object()) fail(where, "expected an object, found " + base::excerptOf(object));
    // Unknown keys are refused before missing ones, so a misspelt key is named as written rather
    // than reported as missing.
    for (const auto& [key, value] : object.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end())
        fail(engine::memberPointer(where, key), "unknown key \"" + base::excerptOfText(key) + "\"");
    }
    // Once keys() returns, callers may use operator[] on the const object: in nlohmann::json that
    // form needs the key to exist.
    for (auto key : known) {
      if (!object.contains(key)) fail(where, "\"" + std::string(key) + "\" is missing");
    }
  }

  std::string text(const json& value, const std::string& where, const char* what) const {
    if (!value.is_string() || value.get<std::string>().empty())
      fail(where, std::string("expected ") + what + ", found " + base::excerptOf(value));
    return value.get<std::string>();
  }

  // A list of texts none of which is empty or repeated.
  std::vector<std::string> names(const json& value, const std::string& where, const char* what) const {
    if (!value.is_array() || value.empty())
      fail(where,
           std::string("expected a list of at least one ") + what + ", found " + base::excerptOf(value));
    std::vector<std::string> out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string at = where + "/" + std::to_string(i);
      std::string name = text(value[i], at, what);
      if (std::find(out.begin(), out.end(), name) != out.end())
        fail(at, "\"" + base::excerptOfText(name) + "\" is in the list already");
      out.push_back(std::move(name));
    }
    return out;
  }

  float number(const json& value, const std::string& where, const engine::NumberRange& range) const {
    if (!value.is_number())
      fail(where, "expected a number " + range.rule() + ", found " + base::excerptOf(value));
    // Checked as a double, before the narrowing to float.
    if (!range.holds(value.get<double>())) fail(where, range.refusal(value.get<double>()));
    return value.get<float>();
  }

  engine::Color colour(const json& value, const std::string& where) const {
    const std::string t = value.is_string() ? value.get<std::string>() : std::string();
    // Seven characters, '#' first and hex digits after it: with that settled, std::stoi below
    // can't fail. "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0; alpha is fixed at 1.
    if (t.size() != 7 || t[0] != '#' || t.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      fail(where, "expected a colour \"#rrggbb\", found " + base::excerptOf(value));
    const auto channel = [&](std::size_t at) {
      return static_cast<float>(std::stoi(t.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    return {channel(1), channel(3), channel(5), 1.0f};
  }

 private:
  const char* file_;
};

constexpr engine::NumberRange kStatRange{"a stat", 0, 1, "", "a bar of the garage, from empty to full"};

// Every key is required here, and held to the rules of a scene's vehicle block, which holds the
// first bus's drive too.
engine::DriveSettings readDrive(const Reader& r, const json& data, const std::string& where) {
  r.keys(data, where,
         {"topSpeed", "reverseSpeed", "acceleration", "brakingDistance", "turningCircle", "steerRate",
          "wheels", "wheelBase", "wheelRadius", "groundClearance"});
  // The drive block is read with the scene reader but outside a scene, so this context's object
  // lookup answers null to every name.
  engine::LoadContext ctx(
      r.file(), [](std::string_view) -> engine::SceneObject* { return nullptr; }, false);
  const engine::SceneDataReader in(data, ctx, where);
  return engine::readDrive(in, {}, std::nullopt);
}

engine::Livery readLivery(const Reader& r, const json& data, const std::string& where) {
  r.keys(data, where, {"paint", "stripe", "pattern"});
  engine::Livery livery;
  livery.paint = r.colour(data["paint"], where + "/paint");
  livery.stripe = r.colour(data["stripe"], where + "/stripe");
  const json& pattern = data["pattern"];
  // A value that isn't a string ends up as nullopt too, so it gets the same refusal as an unknown
  // word.
  const auto parsed =
      pattern.is_string() ? engine::kStripePatternNames.parse(pattern.get<std::string>()) : std::nullopt;
  if (!parsed) {
    r.fail(where + "/pattern",
           "expected " + engine::kStripePatternNames.wordList() + ", found " + base::excerptOf(pattern));
  }
  livery.pattern = *parsed;
  return livery;
}

// The position of each stat the drive rule reads.
struct StatPlaces {
  // Indices into a bus's stats, which follow the order of statNames. of() picks the four out by
  // place, so the file may list its stats in another order or add more.
  std::size_t speed, power, brakes, handling;
  engine::DriveStats of(const std::vector<float>& stats) const {
    return {stats[speed], stats[power], stats[brakes], stats[handling]};
  }
};

// Finds each needed name by exact match. With statNames "Power", "Speed", "Brakes", "Handling",
// speed is 1 and power is 0. A missing name is refused, so the places always lie within a list as
// long as statNames.
StatPlaces statPlaces(const Reader& r, const std::vector<std::string>& names) {
  const auto place = [&](const char* name) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
      r.fail("/statNames", std::string("the drive rule reads a stat named \"") + name + "\"");
    return static_cast<std::size_t>(it - names.begin());
  };
  return {place(BusSettings::kSpeed), place(BusSettings::kPower), place(BusSettings::kBrakes),
          place(BusSettings::kHandling)};
}

engine::BusInfo readBus(const Reader& r, const json& data, const std::string& where, std::size_t statCount) {
  r.keys(data, where, {"name", "ownershipKey", "price", "stats", "livery"});
  engine::BusInfo bus;
  bus.name = r.text(data["name"], where + "/name", "the bus's name");
  bus.ownershipKey = r.text(data["ownershipKey"], where + "/ownershipKey", "the name of a saved key");
  if (!engine::ProgressStore::validKey(bus.ownershipKey))
    r.fail(where + "/ownershipKey", "a saved key is valid UTF-8 of at most " +
                                        std::to_string(engine::ProgressStore::kMaxKeyBytes) + " bytes");
  const json& price = data["price"];
  // 5.0 is refused, being a float to the parser. An integer past the long long range is held as
  // unsigned and turns negative in get<long long>(): 18446744073709551615 becomes -1 and fails the
  // lower bound.
  if (!price.is_number_integer() || price.get<long long>() < 0 ||
      price.get<long long>() > std::numeric_limits<std::int32_t>::max())
    r.fail(where + "/price",
           "expected a whole number of coins from 0 to 2147483647, found " + base::excerptOf(price));
  bus.price = price.get<std::int32_t>();
  const json& stats = data["stats"];
  // The length has to match statNames, since a stat carries no name here: entry i belongs to name
  // i, and StatPlaces indexes by that.
  if (!stats.is_array() || stats.size() != statCount)
    r.fail(where + "/stats", "expected a list of " + std::to_string(statCount) +
                                 " stats (one per stat name), found " + base::excerptOf(stats));
  for (std::size_t i = 0; i < stats.size(); ++i)
    bus.stats.push_back(r.number(stats[i], where + "/stats/" + std::to_string(i), kStatRange));
  bus.livery = readLivery(r, data["livery"], where + "/livery");
  return bus;
}

}  // namespace

void BusSettings::load(const std::filesystem::path& assets, engine::BusTable& table) {
  if (auto data = readSettingsFile(assets, kFile)) read(*data, kFile, table);
}

void BusSettings::read(const json& data, const char* file, engine::BusTable& table) {
  const Reader r(file);
  r.keys(data, "",
         {"buses", "statNames", "roofs", "frontBumpers", "backBumpers", "flags", "avatars", "drive"});
  std::vector<std::string> statNames = r.names(data["statNames"], "/statNames", "stat's name");
  const StatPlaces places = statPlaces(r, statNames);
  // These lists are only checked; the returned names are dropped and don't reach the table.
  for (const char* list : {"roofs", "frontBumpers", "backBumpers", "flags", "avatars"})
    r.names(data[list], std::string("/") + list, "variant's name");
  const engine::DriveSettings first = readDrive(r, data["drive"], "/drive");

  const json& list = data["buses"];
  if (!list.is_array() || list.empty())
    r.fail("/buses", "expected a list of at least one bus, found " + base::excerptOf(list));
  std::vector<engine::BusInfo> buses;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "/buses/" + std::to_string(i);
    engine::BusInfo bus = readBus(r, list[i], where, statNames.size());
    // buses holds only the earlier buses, so each pair is compared once, and the pointer
    // difference gives the earlier one's index for the message.
    for (const engine::BusInfo& other : buses) {
      // One saved flag for two buses would sell the second with the first.
      if (other.ownershipKey == bus.ownershipKey)
        r.fail(where + "/ownershipKey", "\"" + base::excerptOfText(bus.ownershipKey) + "\" is bus " +
                                            std::to_string(&other - buses.data()) + "'s key already");
    }
    // The first bus takes the drive block as it stands. A later one is raised from that same block
    // by its stats against the first bus's, not against the bus before it, so the order of the
    // later buses doesn't change their drives.
    bus.drive = buses.empty()
                    ? first
                    : engine::BusTable::riseFrom(first, places.of(buses.front().stats), places.of(bus.stats));
    // readDrive saw only the block itself; a raised drive can leave the ranges through its stats,
    // so the refusal points at those.
    if (const auto outside = engine::driveOutsideRanges(bus.drive))
      r.fail(where + "/stats", "these stats raise the drive block's numbers past a bus's: " + *outside);
    buses.push_back(std::move(bus));
  }
  table.set(std::move(buses), std::move(statNames));
}

}  // namespace host
