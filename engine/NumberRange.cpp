/*
 * Builds the wording of a range and of its refusal, which embeds the rule.
 */
#include "engine/NumberRange.h"

#include <sstream>

namespace engine {

namespace {

// A stream drops trailing zeros: 0.1 stays "0.1", where std::to_string gives "0.100000".
std::string shown(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

std::string NumberRange::rule() const {
  std::string out = zeroToo ? "0, or from " : "from ";
  out += shown(low) + " to " + shown(high);
  if (!unit.empty()) out += " " + std::string(unit);
  return out;
}

// A mass of -1 on "crate" starts: mass of "crate" is 0, or from 0.1 to 100000 kg.
std::string NumberRange::refusal(double found, std::string_view object) const {
  std::string out(name);
  if (!object.empty()) out += " of \"" + std::string(object) + "\"";
  out += " is " + rule();
  if (!why.empty()) out += " (" + std::string(why) + ")";
  return out + ", found " + shown(found);
}

}  // namespace engine
