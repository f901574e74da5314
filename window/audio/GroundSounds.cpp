#include "window/audio/GroundSounds.h"

#include <cmath>
#include <cstddef>

#include "window/audio/ClipBuilder.h"

namespace window {

namespace {

using Envelope = ClipBuilder::Envelope;
using Filter = ClipBuilder::Filter;
using Noise = ClipBuilder::Noise;

constexpr double kLoop = 1.5;
constexpr double kTail = 0.2;

// Short bursts of noise at random moments, `perSecond` of them on average, each of a random strength
// and dying away over `decay` seconds, through `filter`: stones popping under a tyre.
void grains(ClipBuilder& b, Noise& noise, double perSecond, double level, double decay, Filter filter) {
  const double rate = b.rate();
  const double fall = std::exp(-1.0 / (decay * rate));
  const double chance = perSecond / rate;
  double envelope = 0;
  for (std::size_t i = 0; i < b.buffered(); ++i) {
    if (noise.uniform() < chance) {
      const double u = noise.uniform();
      envelope += level * (0.2 + 0.8 * u * u);
    }
    b[i] += static_cast<float>(filter(noise.white() * envelope));
    envelope *= fall;
  }
}

// Noise through `filter` whose level wanders: a new level `perSecond` times a second, glided to.
void wash(ClipBuilder& b, Noise& noise, double perSecond, double level, double low, Filter filter) {
  const double rate = b.rate();
  const auto every = static_cast<std::size_t>(rate / perSecond);
  const double glide = 1 - std::exp(-1.0 / (0.06 * rate));
  double target = level, now = level;
  for (std::size_t i = 0; i < b.buffered(); ++i) {
    if (i % every == 0) target = level * (low + (1 - low) * noise.uniform());
    now += (target - now) * glide;
    b[i] += static_cast<float>(now * filter(noise.white()));
  }
}

// Rising notes of a bubble bursting, `perSecond` of them at random moments.
void bubbles(ClipBuilder& b, Noise& noise, double perSecond, double level, double from, double to,
             double length) {
  const ClipBuilder::Wave sine{{1, 1.0}};
  const double span = static_cast<double>(b.buffered()) / b.rate() - length;
  const auto count = static_cast<int>(std::lround(perSecond * span));
  for (int k = 0; k < count; ++k) {
    const double at = noise.uniform() * span;
    const double f = from * (0.8 + 0.4 * noise.uniform());
    b.note(at, length, f, level * (0.5 + 0.5 * noise.uniform()), Envelope{0.003, length / 3, 0.005}, sine,
           to / from);
  }
}

}  // namespace

std::vector<float> GroundSounds::gravel(int rate) {
  ClipBuilder b(rate, kLoop, ClipBuilder::Ends::Fold, kTail);
  Noise noise(51);
  grains(b, noise, 260, 0.6, 0.004, Filter::bandPass(rate, 1400, 0.9));
  grains(b, noise, 200, 0.45, 0.003, Filter::bandPass(rate, 3800, 1.1));
  wash(b, noise, 12, 0.25, 0.6, Filter::lowPass(rate, 300));
  return b.done(0.6f);
}

std::vector<float> GroundSounds::dirt(int rate) {
  ClipBuilder b(rate, kLoop, ClipBuilder::Ends::Fold, kTail);
  Noise noise(52);
  wash(b, noise, 8, 0.5, 0.5, Filter::lowPass(rate, 420));
  grains(b, noise, 70, 0.4, 0.005, Filter::bandPass(rate, 900, 0.8));
  return b.done(0.5f);
}

std::vector<float> GroundSounds::snow(int rate) {
  ClipBuilder b(rate, kLoop, ClipBuilder::Ends::Fold, kTail);
  Noise noise(53);
  // Packed snow squeaks: narrow, close-set grains.
  grains(b, noise, 320, 0.35, 0.006, Filter::bandPass(rate, 2400, 3.0));
  wash(b, noise, 6, 0.3, 0.5, Filter::lowPass(rate, 650));
  return b.done(0.5f);
}

std::vector<float> GroundSounds::mud(int rate) {
  ClipBuilder b(rate, kLoop, ClipBuilder::Ends::Fold, kTail);
  Noise noise(54);
  wash(b, noise, 4, 0.6, 0.2, Filter::lowPass(rate, 320));
  // The suck of the tread pulling out, and the bubbles it leaves.
  grains(b, noise, 5, 0.7, 0.03, Filter::bandPass(rate, 700, 1.5));
  bubbles(b, noise, 7, 0.5, 130, 360, 0.07);
  return b.done(0.6f);
}

std::vector<float> GroundSounds::water(int rate) {
  ClipBuilder b(rate, kLoop, ClipBuilder::Ends::Fold, kTail);
  Noise noise(55);
  wash(b, noise, 9, 0.7, 0.3, Filter::bandPass(rate, 900, 0.6));
  bubbles(b, noise, 22, 0.15, 800, 1600, 0.02);
  return b.done(0.6f);
}

std::vector<float> GroundSounds::splash(int rate) {
  ClipBuilder b(rate, 1.3);
  Noise noise(56);
  const ClipBuilder::Wave sine{{1, 1.0}};
  b.burst(0, 1.1, 0.9, Envelope{0.01, 0.25, 0.2}, Filter::bandPass(rate, 1000, 0.5), noise);
  b.note(0, 0.25, 150, 0.6, Envelope{0.004, 0.08, 0.05}, sine, 0.6);
  // Drops falling back.
  for (int k = 0; k < 24; ++k) {
    const double at = 0.15 + noise.uniform() * 1.05;
    b.note(at, 0.03, 900 + 900 * noise.uniform(), 0.12 * (1.3 - at), Envelope{0.002, 0.01, 0.005}, sine, 1.8);
  }
  return b.done(0.7f);
}

}  // namespace window
