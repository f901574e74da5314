/*
 * Reads numbers, vectors, colours and sizes out of one JSON object, holding numbers to the range
 * the caller passes. An absent key gives a fallback, while a present but unsuitable value ends in
 * an exception from the context. Place strings are built only on the way to a refusal, so good
 * values cost no text.
 */
#include "engine/SceneDataReader.h"

#include <algorithm>

namespace engine {

using json = nlohmann::json;

const SceneDataReader& SceneDataReader::allowOnly(std::initializer_list<std::string_view> allowed) const {
  // Comes before the loop because get_ref would throw the JSON library's own error, without a
  // place, on anything but an object.
  if (!data_.is_object()) fail("expected an object, found " + base::excerptOf(data_));
  for (const auto& [key, value] : data_.get_ref<const json::object_t&>()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      ctx_.fail(memberPointer(where_, key), "unknown key \"" + key + "\"");
  }
  return *this;
}

// Both branches throw, so callers need no return after it. The type is tested first, since
// get<double> fails on a text.
void SceneDataReader::refuse(const json& value, const NumberRange& range, const std::string& where) const {
  if (!value.is_number()) ctx_.fail(where, "expected a number, found " + base::excerptOf(value));
  ctx_.fail(where, range.refusal(value.get<double>(), ctx_.objectPath()));
}

float SceneDataReader::number(const NumberRange& range, float fallback) const {
  const json* value = find(range.name);
  if (!value) return fallback;
  float out = fallback;
  if (!takenInRange(*value, range, out)) refuse(*value, range, at(range.name));
  return out;
}

int SceneDataReader::integer(const NumberRange& range, int fallback) const {
  const json* value = find(range.name);
  if (!value) return fallback;
  // A number written as 3.0 is parsed as floating point, so it is refused here although its value
  // is whole.
  if (!value->is_number_integer())
    ctx_.fail(at(range.name), "expected an integer, found " + base::excerptOf(*value));
  // Past what a double holds exactly, a whole number is past every range anyway.
  const double number = value->is_number_unsigned() ? static_cast<double>(value->get<std::uint64_t>())
                                                    : static_cast<double>(value->get<std::int64_t>());
  if (!range.holds(number)) refuse(*value, range, at(range.name));
  // Converting a double beyond int is undefined, so the range checked above must itself lie within
  // int.
  return static_cast<int>(number);
}

Vec3 SceneDataReader::vec3(const NumberRange& range, Vec3 fallback) const {
  const std::string_view key = range.name;
  const json* value = find(key);
  if (!value) return fallback;
  if (!value->is_array() || value->size() != 3)
    ctx_.fail(at(key), "expected three numbers [x, y, z], found " + base::excerptOf(*value));
  float parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    // A part is either written here or refused by a throw, so none is read unset below.
    if (!takenInRange((*value)[i], range, parts[i]))
      refuse((*value)[i], range, at(key) + "/" + std::to_string(i));
  }
  return {parts[0], parts[1], parts[2]};
}

Color SceneDataReader::color(const char* key, Color fallback) const {
  const json* value = find(key);
  if (!value) return fallback;
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    // Both lengths count the '#'. With every other character known to be a hex digit, stoi cannot
    // throw.
    if ((text.size() == 7 || text.size() == 9) && text[0] == '#' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      auto channel = [&](std::size_t at) {
        return static_cast<float>(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.f;
      };
      // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because no fourth
      // pair is given.
      return {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.f};
    }
  }
  failAt(key, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + base::excerptOf(*value));
}

Vec3 SceneDataReader::size(Shape shape, const NumberRange& range) const {
  const json* value = find(range.name);
  if (!value) return {1, 1, 1};
  if (!value->is_array() || value->size() != 3)
    ctx_.fail(at(range.name), "expected three numbers [x, y, z], found " + base::excerptOf(*value));
  const bool flat = shape == Shape::Plane || shape == Shape::Road;
  float parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const json& part = (*value)[i];
    if (takenInRange(part, range, parts[i])) continue;
    // Reached only when the range does not hold the part: with a minimum above 0, a plane of [10,
    // 0, 10] passes, but a 0 in x or z is refused.
    if (flat && i == 1 && part.is_number() && part.get<double>() == 0) {
      parts[i] = 0;
      continue;
    }
    const std::string where = at(range.name) + "/" + std::to_string(i);
    if (!part.is_number()) refuse(part, range, where);
    // A flat shape's height is not used: 0 is as good as any.
    NumberRange rule = range;
    // Set on a copy, as the caller's row also serves shapes whose height counts.
    rule.zeroToo = flat && i == 1;
    ctx_.fail(where, rule.refusal(part.get<double>(), ctx_.objectPath()));
  }
  return {parts[0], parts[1], parts[2]};
}

}  // namespace engine
