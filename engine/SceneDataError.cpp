#include "engine/SceneDataError.h"

namespace engine {

SceneDataError::SceneDataError(std::string file, std::string where, std::string reason)
    : std::runtime_error(file + ": at " + (where.empty() ? std::string("/") : where) + ": " + reason),
      file_(std::move(file)),
      where_(std::move(where)),
      reason_(std::move(reason)) {}

std::string memberPointer(const std::string& where, std::string_view key) {
  std::string out = where + "/";
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

LoadContext::LoadContext(std::string file, Resolver resolver, bool live)
    : file_(std::move(file)), resolver_(std::move(resolver)), live_(live) {}

void LoadContext::fail(const std::string& where, const std::string& reason) const {
  throw SceneDataError(file_, where, reason);
}

void LoadContext::runFixups() {
  // A fixup may not add fixups, so a plain loop over a moved-out list is enough.
  auto fixups = std::move(fixups_);
  fixups_.clear();
  for (auto& fixup : fixups) fixup();
}

}  // namespace engine
