#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The values one number of scene data or settings may take, and why a level needs no others: one row
// of the small table beside the reader that reads the number. Each range keeps the physics, the
// window and the clock working in plain floats (a body at 1e30 m or of 1e30 kg turns the world's
// steps to NaN within frames); a real level sits far inside every one.
struct NumberRange {
  std::string_view name;  // the key the number is read under, and what a refusal calls it
  double low;
  double high;
  std::string_view unit;  // after the bounds in a refusal ("m", "kg"), or empty
  std::string_view why;   // what the bounds come from
  bool zeroToo = false;   // 0 is taken as well, with a meaning of its own (a mass of 0: a static body)

  // Never a NaN: every comparison with one is false.
  constexpr bool holds(double value) const {
    return (zeroToo && value == 0) || (value >= low && value <= high);
  }
  // "from 0.1 to 100000 kg", "0, or from 0.1 to 100000 kg".
  std::string rule() const;
  // What the loader says of `found`: the name, the object it belongs to (when known), the rule, why,
  // and the value found.
  std::string refusal(double found, std::string_view object = {}) const;
};

// The row of `table` named `name`, looked up as the program compiles: a name the table lacks does not
// compile, so a reader and its table cannot drift apart.
template <std::size_t N>
consteval const NumberRange& rangeOf(const NumberRange (&table)[N], std::string_view name) {
  for (const NumberRange& range : table) {
    if (range.name == name) return range;
  }
  throw "no range of that name in the table";
}

}  // namespace engine
