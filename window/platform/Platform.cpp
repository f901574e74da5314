/*
 * Fallbacks for platforms that override neither call: each fails at once, leaving its reason in
 * `problem`.
 */
#include "window/platform/Platform.h"

namespace window {

Platform::~Platform() = default;

// `fill` is dropped here without ever being called.
bool Platform::startAudio(int /*sampleRate*/, AudioFill /*fill*/, std::string& problem) {
  problem = "this platform has no sound";
  return false;
}

bool Platform::openUrl(const std::string& /*address*/, std::string& problem) {
  problem = "this platform opens no addresses";
  return false;
}

}  // namespace window
