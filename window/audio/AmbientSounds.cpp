/*
 * Synthesizes the ambient clips as samples at the given rate. The two beds, leaves and wind, fill
 * the builder's buffer sample by sample with filtered noise under slow sine movements and ask for
 * folded ends; the three bird calls are short rows of whistled notes. Each clip is finished
 * through done.
 */
#include "window/audio/AmbientSounds.h"

#include <cmath>
#include <cstddef>

#include "window/audio/ClipBuilder.h"

namespace window {

namespace {

constexpr double kTau = 6.283185307179586;
using Envelope = ClipBuilder::Envelope;
using Filter = ClipBuilder::Filter;
using Noise = ClipBuilder::Noise;

const ClipBuilder::Wave& whistle() {
  static const ClipBuilder::Wave wave{{1, 1.0}, {2, 0.08}};
  return wave;
}

}  // namespace

std::vector<float> AmbientSounds::leaves(int rate) {
  ClipBuilder b(rate, 1.9, ClipBuilder::Ends::Fold, 0.3);
  Noise noise(61);
  // The filters live outside the loop because they carry state from one sample to the next.
  Filter rustle = Filter::bandPass(rate, 1800, 0.5);
  Filter air = Filter::lowPass(rate, 350);
  for (std::size_t i = 0; i < b.buffered(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The leaves stir and settle; the air under them is steady.
    const double stir = 0.6 + 0.4 * std::sin(kTau * 0.9 * t) * std::sin(kTau * 2.3 * t + 1);
    // stir stays between 0.2 and 1, so the rustle is not silenced at its lowest. Each filter gets
    // its own noise value, which keeps the two layers from moving together.
    b[i] = static_cast<float>(0.5 * stir * rustle(noise.white()) + 0.6 * air(noise.white()));
  }
  return b.done(0.35f);
}

std::vector<float> AmbientSounds::wind(int rate) {
  ClipBuilder b(rate, 1.9, ClipBuilder::Ends::Fold, 0.4);
  Noise noise(62);
  Filter body = Filter::bandPass(rate, 380, 0.7);
  Filter low = Filter::lowPass(rate, 120);
  // A whistle round the edges, moving between two pitches.
  Filter edgeLow = Filter::bandPass(rate, 850, 6);
  Filter edgeHigh = Filter::bandPass(rate, 1250, 6);
  for (std::size_t i = 0; i < b.buffered(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Runs from 0 to 1 and back in 1 / 0.7, about 1.43 seconds; as one edge rises the other falls.
    const double sway = 0.5 + 0.5 * std::sin(kTau * 0.7 * t);
    b[i] = static_cast<float>(0.8 * body(noise.white()) + 0.9 * low(noise.white()) +
                              0.3 * (sway * edgeLow(noise.white()) + (1 - sway) * edgeHigh(noise.white())));
  }
  return b.done(0.45f);
}

std::vector<float> AmbientSounds::chirp(int rate) {
  ClipBuilder b(rate, 0.6);
  for (int k = 0; k < 4; ++k) {
    // k from 0 to 3 starts the chirps at 0.02, 0.14, 0.26 and 0.38 and raises the pitch from 3100
    // to 3460.
    b.note(0.02 + 0.12 * k, 0.06, 3100 + 120 * k, 0.6, Envelope{0.006, 0.025, 0.01}, whistle(), 1.4);
  }
  return b.done(0.45f);
}

std::vector<float> AmbientSounds::song(int rate) {
  ClipBuilder b(rate, 1.3);
  b.note(0.02, 0.08, 2500, 0.6, Envelope{0.008, 0, 0.02}, whistle());
  b.note(0.16, 0.16, 3200, 0.7, Envelope{0.01, 0, 0.03}, whistle(), 0.9);
  b.note(0.38, 0.1, 2200, 0.5, Envelope{0.008, 0, 0.02}, whistle(), 1.1);
  b.note(0.56, 0.3, 3500, 0.6, Envelope{0.01, 0, 0.05}, whistle(), 1.0, 0.06);
  b.note(0.95, 0.12, 2800, 0.5, Envelope{0.008, 0.08, 0.03}, whistle(), 0.8);
  return b.done(0.45f);
}

std::vector<float> AmbientSounds::tweet(int rate) {
  ClipBuilder b(rate, 0.4);
  b.note(0.01, 0.07, 4600, 0.6, Envelope{0.004, 0.03, 0.01}, whistle(), 0.75);
  // Starts 200 below the first note, which makes the pair fall.
  b.note(0.17, 0.07, 4400, 0.5, Envelope{0.004, 0.03, 0.01}, whistle(), 0.75);
  return b.done(0.4f);
}

}  // namespace window
