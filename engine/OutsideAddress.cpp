/*
 * Checks an address for length, characters, scheme and host, in that order, and returns the first
 * reason against it. It judges the text alone and contacts nothing.
 */
#include "engine/OutsideAddress.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/BoundedJson.h"

namespace engine {

namespace {

// Longer than any store or policy page's address; past it some browsers cut or refuse the address.
constexpr std::size_t kLongestAddress = 2048;

}  // namespace

std::string outsideAddressProblem(std::string_view address) {
  if (address.empty()) return "no address is set";
  if (address.size() > kLongestAddress) {
    return "an address of " + std::to_string(address.size()) + " characters; at most " +
           std::to_string(kLongestAddress) + " are opened";
  }
  // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as a control
  // character without the cast.
  const auto bad = std::find_if(address.begin(), address.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
  if (bad != address.end()) return "it holds a space or a control character (escape it as %20 and the like)";
  const std::size_t colon = address.find(':');
  // Without a colon the scheme is empty and refused below, so colon + 1 is reached only with a
  // real position.
  const std::string_view scheme = address.substr(0, colon == std::string_view::npos ? 0 : colon);
  std::string lower(scheme);
  // Schemes ignore case, so "HTTPS:" passes too.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != "https") {
    const std::string named = scheme.empty() ? std::string("it names no scheme")
                                             : "its scheme is \"" + base::excerptOfText(scheme, 20) + ":\"";
    return named + "; only https: addresses are opened, since another scheme runs whatever handler it names";
  }
  const std::string_view rest = address.substr(colon + 1);
  // The search starts past the "//": "//host/x" ends its host at 6, while "///x" ends it at 2,
  // which means no host.
  const std::size_t hostEnd = rest.find_first_of("/?#", 2);
  if (!rest.starts_with("//") || (hostEnd == std::string_view::npos ? rest.size() : hostEnd) <= 2)
    return "it names no host (an https: address reads https://host/...)";
  return "";
}

}  // namespace engine
