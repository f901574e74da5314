#pragma once

#include <string>
#include <string_view>

namespace engine {

// An address the game opens outside itself, in the system's browser or a new tab of the page. Only
// https: ones: the platform hands an address to whatever handler its scheme names, so another scheme
// (file:, javascript:, a custom app's) would run that on the player's device. Empty means none is set.
struct OutsideAddress {
  std::string text;
  friend bool operator==(const OutsideAddress&, const OutsideAddress&) = default;
};

// Why `address` may not be opened outside the game, "" when it may: an https: address with a host,
// without spaces or control characters, of a length a browser takes.
std::string outsideAddressProblem(std::string_view address);

}  // namespace engine
