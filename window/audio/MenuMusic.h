#pragma once

#include <vector>

namespace window {

// The menu's music: sixteen seconds at 120 beats a minute, eight bars of a pad, a bass, an arpeggio
// with its echo, a tune over the second half and a soft beat. It is written round its own end, so
// the notes still sounding at the last sample go on at the first: the loop has no seam, and a beat
// falls on its first sample at any rate whose beat is a whole number of samples.
class MenuMusic {
 public:
  static constexpr double kSeconds = 16.0;
  static constexpr double kBeat = 0.5;

  static std::vector<float> make(int rate);
};

}  // namespace window
