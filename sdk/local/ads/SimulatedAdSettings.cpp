/*
 * Checks ad network settings, whether set in code or read from JSON, and refuses a bad value with
 * an error that carries a JSON pointer to the field. Reading lays the given keys over a copy of a
 * base, so absent keys keep the base's values and a refusal leaves the caller's settings
 * untouched. fromJson() tests values itself and does not call validate(), so a limit changed in
 * one must be changed in the other.
 */
#include "sdk/local/ads/SimulatedAdSettings.h"

#include "base/BoundedJson.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace sdk::ads {

namespace {

// Shared by screenSide() and validate(), but the messages in validate() spell the number out and
// must change with it.
constexpr int kMaxScreenSide = 100000;

// `key` is a member of the settings object, or "fill.FORMAT" for one of the fill switches.
std::string pointerOf(std::string_view key) {
  // "latency" gives "/latency" and "fill.x" gives "/fill/x".
  std::string out = "/";
  for (char c : key) out += c == '.' ? '/' : c;
  return out;
}

// The pointer of a member whose name is not one of ours: '~' and '/' escaped.
std::string memberOf(std::string_view key) {
  // "a/b~c" gives "/a~1b~0c". One pass over the original characters keeps the '~' of an escape
  // from being escaped again.
  std::string out = "/";
  for (char c : key) out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
  return out;
}

// Being noreturn, it lets callers read the value right after their check. The message keeps the
// dotted key, while the pointer uses slashes.
[[noreturn]] void refuse(std::string_view key, std::string_view expected, const nlohmann::json& got) {
  throw SimulatedAdSettings::Refused(
      pointerOf(key),
      fmt::format("ad network settings: '{}' must be {} (got {})", key, expected, base::excerptOf(got)));
}

double seconds(const nlohmann::json& value, std::string_view key) {
  // The type is tested first because get() throws the library's own error on a non-number. Whole
  // numbers such as 2 pass as well.
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0.0) {
    refuse(key, "a number of seconds >= 0", value);
  }
  return value.get<double>();
}

bool flag(const nlohmann::json& value, std::string_view key) {
  if (!value.is_boolean()) refuse(key, "true or false", value);
  return value.get<bool>();
}

int screenSide(const nlohmann::json& value, std::string_view key) {
  // Compared as 64 bits before narrowing, so 4294967297 is refused instead of wrapping to 1. A
  // number written as 800.0 is a float and is refused too.
  if (!value.is_number_integer() || value.get<std::int64_t>() < 1 ||
      value.get<std::int64_t>() > kMaxScreenSide) {
    refuse(key, fmt::format("a whole number from 1 to {}", kMaxScreenSide), value);
  }
  return value.get<int>();
}

}  // namespace

void SimulatedAdSettings::validate() const {
  auto check = [](bool ok, std::string_view key, std::string_view expected, auto value) {
    if (!ok) refuse(key, expected, nlohmann::json(value));
  };
  check(std::isfinite(initDelay) && initDelay >= 0.0, "initDelay", "a number of seconds >= 0", initDelay);
  check(std::isfinite(latency) && latency >= 0.0, "latency", "a number of seconds >= 0", latency);
  // NaN fails both comparisons, so this needs no separate finite check.
  check(fillRate >= 0.0 && fillRate <= 1.0, "fillRate", "a number from 0 to 1", fillRate);
  check(screenWidth >= 1 && screenWidth <= kMaxScreenSide, "screenWidth", "a whole number from 1 to 100000",
        screenWidth);
  check(screenHeight >= 1 && screenHeight <= kMaxScreenSide, "screenHeight",
        "a whole number from 1 to 100000", screenHeight);
}

SimulatedAdSettings SimulatedAdSettings::fromJson(const nlohmann::json& json, SimulatedAdSettings base) {
  if (!json.is_object()) {
    throw Refused("", "ad network settings: expected an object (got " + base::excerptOf(json) + ")");
  }
  SimulatedAdSettings s = base;
  for (const auto& [key, value] : json.items()) {
    if (key == "initDelay") {
      s.initDelay = seconds(value, key);
    } else if (key == "latency") {
      s.latency = seconds(value, key);
    } else if (key == "fillRate") {
      // Written as a negated range so that NaN is refused; 0 and 1 themselves are allowed.
      if (!value.is_number() || !(value.get<double>() >= 0.0 && value.get<double>() <= 1.0)) {
        refuse(key, "a number from 0 to 1", value);
      }
      s.fillRate = value.get<double>();
    } else if (key == "offline") {
      s.offline = flag(value, key);
    } else if (key == "threaded") {
      s.threaded = flag(value, key);
    } else if (key == "seed") {
      // A JSON value built from a signed C++ integer is not marked unsigned, hence the second
      // test. Unsigned values skip the signed conversion, so seeds above the int64 range are
      // accepted.
      const bool whole =
          value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
      if (!whole) {
        refuse(key, "a whole number >= 0", value);
      }
      s.seed = value.get<std::uint64_t>();
    } else if (key == "screenWidth") {
      s.screenWidth = screenSide(value, key);
    } else if (key == "screenHeight") {
      s.screenHeight = screenSide(value, key);
    } else if (key == "fill") {
      if (!value.is_object()) refuse(key, "an object of format name -> true/false", value);
      // Only the formats named here change; the others keep the base's switch, and an empty object
      // changes nothing.
      for (const auto& [formatName, on] : value.items()) {
        const std::string fillKey = "fill." + formatName;
        const auto format = kAdFormatNames.parse(formatName);
        // Quotes the name, since that is the wrong part here; a bad value under a known name is
        // refused by flag().
        if (!format) refuse(fillKey, "a format: " + kAdFormatNames.wordList(), nlohmann::json(formatName));
        s.setFill(*format, flag(on, fillKey));
      }
    } else {
      // A misspelt key such as "latancy" stops the read instead of being silently ignored. The key
      // can be any text, so its pointer needs the escaping form.
      throw Refused(memberOf(key),
                    fmt::format("ad network settings: unknown key '{}'", base::excerptOfText(key)));
    }
  }
  return s;
}

SimulatedAdSettings SimulatedAdSettings::fromJson(const nlohmann::json& json) {
  return fromJson(json, SimulatedAdSettings{});
}

}  // namespace sdk::ads
