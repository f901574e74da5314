#include "window/platform/Platform.h"

namespace window {

Platform::~Platform() = default;

bool Platform::startAudio(int /*sampleRate*/, AudioFill /*fill*/, std::string& problem) {
  problem = "this platform has no sound";
  return false;
}

}  // namespace window
