/*
 * Tracks playback as flags: play does nothing while disabled, and disabling clears `playing_`, so
 * enabling again does not resume it.
 */
#include "engine/SoundSource.h"

namespace engine {

void SoundSource::play() {
  if (!enabled_) return;
  playing_ = true;
  ++playCount_;
}

void SoundSource::pause() {
  playing_ = false;
}

void SoundSource::stop() {
  playing_ = false;
}

void SoundSource::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) playing_ = false;
}

}  // namespace engine
