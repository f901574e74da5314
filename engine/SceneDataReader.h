#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/BoundedJson.h"
#include "base/NameTable.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "engine/NumberRange.h"
#include "engine/SceneDataError.h"
#include "engine/Shape.h"

namespace engine {

// One JSON object of scene data being read (an object, a part of it, a joint, a key of a path): its
// keys checked against a list, its values read through the class registry's field codecs, each
// refusal naming the value's place under `where`. Every number of the built-in parts is read here,
// each against its row of the range table beside the part's reader (engine/NumberRange), so a rule
// for numbers is written once.
//
// A value the codec would take as it stands (a finite number where a float is read, a boolean, a
// text) is taken without building its place, which a load of thousands of objects would otherwise
// pay for in every value; anything else goes to the codec with its place, which accepts or refuses
// it as it does every field.
class SceneDataReader {
 public:
  // `where` is held, not copied: it outlives the reader (a temporary is refused).
  SceneDataReader(const nlohmann::json& data, LoadContext& ctx, const std::string& where)
      : data_(data), ctx_(ctx), where_(where) {}
  SceneDataReader(const nlohmann::json& data, LoadContext& ctx, std::string&& where) = delete;

  // Refuses anything but an object, and a key not in `allowed` (at the key's place).
  const SceneDataReader& allowOnly(std::initializer_list<std::string_view> allowed) const;

  const nlohmann::json& data() const { return data_; }
  LoadContext& ctx() const { return ctx_; }
  const std::string& where() const { return where_; }
  bool has(std::string_view key) const { return find(key) != nullptr; }
  // Keys are looked up as string views: a scene of thousands of objects looks up a dozen in each.
  const nlohmann::json* find(std::string_view key) const {
    if (!data_.is_object()) return nullptr;
    const auto& members = data_.get_ref<const nlohmann::json::object_t&>();
    auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
  }
  // The place of a key of this object.
  std::string at(std::string_view key) const { return where_ + "/" + std::string(key); }
  [[noreturn]] void fail(const std::string& reason) const { ctx_.fail(where_, reason); }
  [[noreturn]] void failAt(const char* key, const std::string& reason) const { ctx_.fail(at(key), reason); }

  // The value under `key` as its codec reads it; `fallback` when the key is absent.
  template <class T>
  T read(const char* key, T fallback) const {
    const nlohmann::json* value = find(key);
    if (!value) return fallback;
    T out = fallback;
    if (!takenAsItStands(*value, out)) FieldCodec<T>::decode(*value, out, ctx_, at(key));
    return out;
  }
  // The number under `range.name`, within the range; `fallback` when the key is absent.
  float number(const NumberRange& range, float fallback) const;
  // The same for a whole number.
  int integer(const NumberRange& range, int fallback) const;
  // Refuses, at this object's own place, a value `range` does not hold that was read elsewhere (the
  // size of the body a walker walks).
  void holdTo(const NumberRange& range, double value) const {
    if (!range.holds(value)) fail(range.refusal(value, ctx_.objectPath()));
  }
  // [x, y, z] under `range.name`, each within the range.
  Vec3 vec3(const NumberRange& range, Vec3 fallback) const;
  // N numbers, each within its range (`parts`, in order); `shape` names them when the count is wrong
  // ("four numbers [x, y, width, height]").
  template <std::size_t N>
  std::array<float, N> numbers(const char* key, const std::array<float, N>& fallback, const char* shape,
                               const std::array<const NumberRange*, N>& parts) const {
    const nlohmann::json* value = find(key);
    if (!value) return fallback;
    if (!value->is_array() || value->size() != N)
      failAt(key, std::string("expected ") + shape + ", found " + base::excerptOf(*value));
    std::array<float, N> out = fallback;
    for (std::size_t i = 0; i < N; ++i) {
      if (!takenInRange((*value)[i], *parts[i], out[i]))
        refuse((*value)[i], *parts[i], at(key) + "/" + std::to_string(i));
    }
    return out;
  }
  // A word of `names`; `fallback` when the key is absent.
  template <class E, std::size_t N>
  E word(const char* key, const base::NameTable<E, N>& names, E fallback) const {
    const nlohmann::json* value = find(key);
    if (!value) return fallback;
    if (value->is_string()) {
      if (auto parsed = names.parse(value->get_ref<const std::string&>())) return *parsed;
    }
    failAt(key, "expected " + names.wordList() + ", found " + base::excerptOf(*value));
  }
  // "#rrggbb" or "#rrggbbaa"; `fallback` when the key is absent.
  Color color(const char* key, Color fallback) const;
  // The size of a body, a volume or a visual under "size": within `range` in every direction, except
  // the height of a flat shape, which may be 0 as well.
  Vec3 size(Shape shape, const NumberRange& range) const;

 private:
  // Whether `value` is a number within `range`; `out` holds it then.
  static bool takenInRange(const nlohmann::json& value, const NumberRange& range, float& out) {
    if (!value.is_number()) return false;
    const double number = value.get<double>();
    if (!range.holds(number)) return false;
    out = static_cast<float>(number);
    return true;
  }
  // Refuses `value` at `where`: not a number, or one outside `range`.
  [[noreturn]] void refuse(const nlohmann::json& value, const NumberRange& range,
                           const std::string& where) const;

  // Whether `value` is one the codec of T takes as it stands; `out` holds it then.
  template <class T>
  static bool takenAsItStands(const nlohmann::json& value, T& out) {
    if constexpr (std::is_same_v<T, float>) {
      if (!value.is_number()) return false;
      const double number = value.get<double>();
      const auto narrowed = static_cast<float>(number);
      if (!std::isfinite(number) || !std::isfinite(narrowed)) return false;
      out = narrowed;
      return true;
    } else if constexpr (std::is_same_v<T, int>) {
      if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(number);
        return true;
      }
      if (!value.is_number_integer()) return false;
      const auto number = value.get<std::int64_t>();
      if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return false;
      out = static_cast<int>(number);
      return true;
    } else if constexpr (std::is_same_v<T, bool>) {
      if (!value.is_boolean()) return false;
      out = value.get<bool>();
      return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!value.is_string()) return false;
      out = value.get_ref<const std::string&>();
      return true;
    } else {
      return false;
    }
  }

  const nlohmann::json& data_;
  LoadContext& ctx_;
  const std::string& where_;
};

}  // namespace engine
