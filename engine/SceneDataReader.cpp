#include "engine/SceneDataReader.h"

#include <algorithm>
#include <sstream>

namespace engine {

using json = nlohmann::json;

namespace {

std::string shown(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

const SceneDataReader& SceneDataReader::allowOnly(std::initializer_list<std::string_view> allowed) const {
  if (!data_.is_object()) fail("expected an object, found " + base::excerptOf(data_));
  for (const auto& [key, value] : data_.get_ref<const json::object_t&>()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      ctx_.fail(memberPointer(where_, key), "unknown key \"" + key + "\"");
  }
  return *this;
}

float SceneDataReader::positive(const char* key, float fallback) const {
  const float v = read<float>(key, fallback);
  if (!(v > 0) || !std::isfinite(v)) failAt(key, std::string(key) + " is above 0, found " + shown(v));
  return v;
}

float SceneDataReader::notNegative(const char* key, float fallback) const {
  const float v = read<float>(key, fallback);
  if (!(v >= 0) || !std::isfinite(v)) failAt(key, std::string(key) + " is 0 or more, found " + shown(v));
  return v;
}

float SceneDataReader::within(const char* key, float fallback, float low, float high,
                              const char* rule) const {
  const float v = read<float>(key, fallback);
  if (!(v >= low && v <= high)) failAt(key, rule);
  return v;
}

Vec3 SceneDataReader::vec3(const char* key, Vec3 fallback) const {
  const auto v = numbers<3>(key, {fallback.x, fallback.y, fallback.z}, "three numbers [x, y, z]");
  return {v[0], v[1], v[2]};
}

Color SceneDataReader::color(const char* key, Color fallback) const {
  const json* value = find(key);
  if (!value) return fallback;
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    if ((text.size() == 7 || text.size() == 9) && text[0] == '#' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      auto channel = [&](std::size_t at) {
        return static_cast<float>(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.f;
      };
      return {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.f};
    }
  }
  failAt(key, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + base::excerptOf(*value));
}

Vec3 SceneDataReader::size(Shape shape) const {
  const Vec3 size = vec3("size", {1, 1, 1});
  const bool flat = shape == Shape::Plane || shape == Shape::Road;
  const float parts[] = {size.x, size.y, size.z};
  for (std::size_t i = 0; i < 3; ++i) {
    const float v = parts[i];
    const bool mayBeZero = flat && i == 1;
    if (std::isfinite(v) && (v > 0 || (mayBeZero && v == 0))) continue;
    const std::string shapeWord(kShapeNames.word(shape));
    ctx_.fail(at("size") + "/" + std::to_string(i),
              (mayBeZero ? "the height of a " + shapeWord + " is 0 or more"
                         : "a " + shapeWord + "'s size is above 0 in every direction") +
                  ", found " + shown(v));
  }
  return size;
}

}  // namespace engine
