#include "window/audio/SoundClips.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace window {

namespace {

constexpr double kTau = 6.283185307179586;

double note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A tone with a few odd harmonics: reedier than a sine, softer than a square.
double reed(double phase) {
  return std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 6;
}

class Builder {
 public:
  Builder(int rate, double seconds)
      : rate_(rate), samples_(static_cast<std::size_t>(std::lround(seconds * rate)), 0.0f) {}

  // A struck note from `start`: a quick attack, then an exponential decay of `decay` seconds;
  // `partials` are frequency ratios with their levels.
  void strike(double start, double length, double frequency, double level, double decay,
              std::initializer_list<std::pair<double, double>> partials = {{1.0, 1.0}}) {
    const auto first = static_cast<std::size_t>(start * rate_);
    const auto count = static_cast<std::size_t>(length * rate_);
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
      const double t = static_cast<double>(i) / rate_;
      // The last few milliseconds fade to nothing, so a note never ends on a step.
      const double tail = std::min(1.0, (length - t) / 0.005);
      const double envelope = std::min(1.0, t / 0.004) * std::exp(-t / decay) * tail;
      double v = 0;
      for (const auto& [ratio, partLevel] : partials) v += partLevel * std::sin(kTau * frequency * ratio * t);
      samples_[first + i] += static_cast<float>(level * envelope * v);
    }
  }

  // A steady tone over the whole clip: whole periods when the clip's length allows.
  void hold(double frequency, double level, double (*wave)(double)) {
    for (std::size_t i = 0; i < samples_.size(); ++i) {
      const double t = static_cast<double>(i) / rate_;
      samples_[i] += static_cast<float>(level * wave(kTau * frequency * t));
    }
  }

  void noiseBurst(double length, double level, double decay) {
    std::uint32_t seed = 0x2545F491u;
    const auto count = static_cast<std::size_t>(length * rate_);
    for (std::size_t i = 0; i < count && i < samples_.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      const double white = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 2 - 1;
      const double t = static_cast<double>(i) / rate_;
      samples_[i] += static_cast<float>(level * white * std::exp(-t / decay));
    }
  }

  // The clip scaled so its loudest sample is `peak`.
  std::vector<float> done(float peak) {
    float loudest = 0;
    for (float s : samples_) loudest = std::max(loudest, std::abs(s));
    if (loudest > 0) {
      for (float& s : samples_) s *= peak / loudest;
    }
    return std::move(samples_);
  }

 private:
  int rate_;
  std::vector<float> samples_;
};

// Eight seconds at 120 beats a minute: four chords of two seconds, each a soft pad, a plucked
// arpeggio in eighths and a bass note on the beat.
std::vector<float> menuMusic(int rate) {
  Builder b(rate, 8.0);
  // C, A minor, F, G, as semitones from A4.
  const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
  for (int c = 0; c < 4; ++c) {
    const double start = c * 2.0;
    for (int voice = 0; voice < 3; ++voice) {
      b.strike(start, 2.0, note(chords[c][voice]), 0.12, 1.6, {{1.0, 1.0}, {2.0, 0.25}});
    }
    for (int beat = 0; beat < 4; ++beat)
      b.strike(start + beat * 0.5, 0.5, note(chords[c][0] - 12), 0.35, 0.25);
    for (int step = 0; step < 8; ++step) {
      const int tone = chords[c][step % 3] + (step >= 4 ? 12 : 0);
      b.strike(start + step * 0.25, 0.25, note(tone + 12), 0.18, 0.09, {{1.0, 1.0}, {3.0, 0.2}});
    }
  }
  return b.done(0.7f);
}

std::vector<float> click(int rate) {
  Builder b(rate, 0.045);
  b.strike(0, 0.045, 1800, 1.0, 0.008);
  b.noiseBurst(0.01, 0.4, 0.002);
  return b.done(0.6f);
}

// Two reedy tones a third apart over half a second: the clip loops for as long as the horn is held.
std::vector<float> horn(int rate, double low, double high) {
  Builder b(rate, 0.5);
  b.hold(low, 0.5, reed);
  b.hold(high, 0.4, reed);
  return b.done(0.55f);
}

std::vector<float> engineHum(int rate) {
  Builder b(rate, 1.0);
  b.hold(55, 0.6, reed);
  b.hold(110, 0.3, [](double p) { return std::sin(p); });
  b.hold(165, 0.15, [](double p) { return std::sin(p); });
  return b.done(0.5f);
}

}  // namespace

SoundClips::SoundClips(int sampleRate) : sampleRate_(std::max(sampleRate, 8000)) {
  const int r = sampleRate_;
  clips_.emplace("menu_music", menuMusic(r));
  clips_.emplace("button_click", click(r));
  // Whole periods in half a second: 370, 466, 554 and 698 Hz are all even.
  clips_.emplace("horn", horn(r, 370, 466));
  clips_.emplace("horn_high", horn(r, 554, 698));
  {
    Builder b(r, 0.7);
    b.strike(0, 0.7, note(7), 0.8, 0.2);
    b.strike(0.12, 0.58, note(12), 0.8, 0.25);
    clips_.emplace("checkpoint", b.done(0.6f));
  }
  {
    // A bell: its partials are not whole multiples of the note.
    Builder b(r, 1.4);
    b.strike(0, 1.4, note(12), 1.0, 0.45, {{1.0, 1.0}, {2.76, 0.5}, {5.4, 0.25}, {8.93, 0.12}});
    clips_.emplace("checkpoint_bell", b.done(0.6f));
  }
  {
    Builder b(r, 0.9);
    for (int i = 0; i < 3; ++i)
      b.strike(i * 0.1, 0.9 - i * 0.1, note(15 + i * 4 - (i == 2 ? 1 : 0)), 0.6, 0.3);
    clips_.emplace("checkpoint_chime", b.done(0.6f));
  }
  clips_.emplace(std::string(kEngineHum), engineHum(r));
}

const std::vector<float>* SoundClips::find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

}  // namespace window
