#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace script {

// How every check compares a number the game holds with one a script wrote (the script reader takes
// only finite numbers). Each comparison is false when the game's number is not finite: a NaN is
// neither below nor above anything, so a check written as "fails when found < low or found > high"
// would pass it, whatever the script expected.
bool isNear(double found, double expected, double tolerance);
// Angles in degrees: the same angle whichever turn either is written in.
bool isNearAngle(double found, double expected, double tolerance);
bool isWithin(double found, double low, double high);

// A number a check read from the game, and what a failure calls it.
struct NamedNumber {
  std::string_view name;
  double value;
};

// "NAME is not finite (VALUE)" for the first of `numbers` that is not finite; "" when all are.
std::string notFinite(std::initializer_list<NamedNumber> numbers);
// What a failure found: `shown` (the numbers as the check writes them), then why, when one of them is
// not finite: "(nan, 0, 0): its x is not finite (nan)".
std::string foundText(std::string shown, std::initializer_list<NamedNumber> numbers);

}  // namespace script
