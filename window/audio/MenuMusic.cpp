/*
 * Composes a looping piece from small tables and patterns laid into one wrapped ClipBuilder. Each
 * of eight bars gets a pad, a bass, a broken chord with echoes, and drums; a tune is then added
 * over the last four. The parts simply sum and the result is scaled at the end, so their levels
 * matter only relative to each other.
 */
#include "window/audio/MenuMusic.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "window/audio/ClipBuilder.h"

namespace window {

namespace {

// Twelve semitones double the frequency: -9 gives 440 x 2^-0.75, about 261.6 Hz.
double note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// In each bar of kBars the root is 12 below the chord's lowest tone, an octave down.
struct Bar {
  std::array<int, 3> chord;  // semitones from A4, low to high
  int root;                  // the bass's note
};

// C, A minor, F, G; C, E minor, F, G.
constexpr std::array<Bar, 8> kBars = {{{{-9, -5, -2}, -21},
                                       {{-12, -9, -5}, -24},
                                       {{-16, -12, -9}, -28},
                                       {{-14, -10, -7}, -26},
                                       {{-9, -5, -2}, -21},
                                       {{-17, -14, -10}, -29},
                                       {{-16, -12, -9}, -28},
                                       {{-14, -10, -7}, -26}}};

struct TuneNote {
  int bar;
  double beat, beats;
  int tone;
};

constexpr std::array<TuneNote, 15> kTune = {{{4, 0, 1, 7},
                                             {4, 1, 1, 10},
                                             {4, 2, 1.5, 15},
                                             {4, 3.5, 0.5, 14},
                                             {5, 0, 1.5, 14},
                                             {5, 1.5, 0.5, 10},
                                             {5, 2, 2, 7},
                                             {6, 0, 1, 12},
                                             {6, 1, 1, 15},
                                             {6, 2, 1, 12},
                                             {6, 3, 1, 8},
                                             {7, 0, 1.5, 10},
                                             {7, 1.5, 0.5, 8},
                                             {7, 2, 1, 5},
                                             {7, 3, 1, 2}}};

// A hit of filtered noise at `start`: a hat or the snare's rattle.
void noiseHit(ClipBuilder& b, ClipBuilder::Noise& noise, ClipBuilder::Filter filter, double start,
              double level, double decay) {
  const std::size_t first = b.frameAt(start);
  // Six time constants, by which the envelope has fallen to about 0.25% of its level: a decay of
  // 0.07 runs 0.42 seconds.
  const auto count = static_cast<std::size_t>(decay * 6 * b.rate());
  const double fall = std::exp(-1.0 / (decay * b.rate()));
  double envelope = level;
  for (std::size_t i = 0; i < count; ++i) {
    // The last few samples taper, so the hit never ends on a step.
    const double taper = std::min(1.0, static_cast<double>(count - i) / 32.0);
    b.add(first + i, filter(noise.white()) * envelope * taper);
    envelope *= fall;
  }
}

}  // namespace

std::vector<float> MenuMusic::make(int rate) {
  using Wave = ClipBuilder::Wave;
  using Envelope = ClipBuilder::Envelope;
  // The seam falls on a bar line only if kSeconds is eight bars of four beats, so a change to
  // kBars or kBeat has to keep them in step.
  ClipBuilder b(rate, kSeconds, ClipBuilder::Ends::Wrap);
  const Wave pad{{1, 1.0}, {2, 0.35}, {3, 0.18}, {4, 0.08}, {5, 0.04}};
  const Wave bass{{1, 1.0}, {2, 0.5}, {3, 0.2}, {4, 0.1}};
  const Wave pluck{{1, 1.0}, {2, 0.25}, {3, 0.12}, {5, 0.05}};
  const Wave lead{{1, 1.0}, {2, 0.2}, {3, 0.3}, {5, 0.1}};
  const Wave sine{{1, 1.0}};
  const double bar = 4 * kBeat;
  ClipBuilder::Noise noise(0x5eed1234u);
  // noiseHit takes its filter by value, so each hit starts with a clear history, while the shared
  // noise runs on and makes successive hits differ.
  auto hats = ClipBuilder::Filter::highPass(rate, 7000);
  auto snare = ClipBuilder::Filter::bandPass(rate, 1800, 0.8);

  for (std::size_t k = 0; k < kBars.size(); ++k) {
    const Bar& at = kBars[k];
    const double start = static_cast<double>(k) * bar;
    // The pad rings a little into the next bar, which fades it in under its own release.
    for (int tone : at.chord)
      b.note(start, bar + 0.4, note(tone), 0.09, Envelope{0.35, 0, 0.5}, pad, 1.0, 0.002);
    // Each bass note stops at least a tenth of a beat before the next, so the repeated pitch is
    // heard as separate strokes.
    for (const auto& [beat, beats] :
         {std::pair{0.0, 0.9}, std::pair{1.5, 0.4}, std::pair{2.0, 0.9}, std::pair{3.0, 0.9}}) {
      b.note(start + beat * kBeat, beats * kBeat, note(at.root), 0.3, Envelope{0.005, 0.3, 0.03}, bass);
    }
    constexpr std::array<int, 8> kSteps = {0, 1, 2, 3, 4, 3, 2, 1};
    for (std::size_t s = 0; s < kSteps.size(); ++s) {
      const int p = kSteps[s];
      // Steps past the third climb an octave: in the first bar p = 4 picks chord[1], -5, and adds
      // 12 + 12, giving 19, about 1319 Hz.
      const double f = note(at.chord[static_cast<std::size_t>(p % 3)] + 12 * (p / 3) + 12);
      const double t = start + static_cast<double>(s) * kBeat / 2;
      b.note(t, 0.3, f, 0.12, Envelope{0.003, 0.11, 0.02}, pluck);
      // Three quarters of a beat puts the echo midway between the half-beat steps. The last bar's
      // final echo wraps to the start.
      b.note(t + 0.75 * kBeat, 0.3, f, 0.05, Envelope{0.003, 0.11, 0.02}, pluck);  // its echo
    }
    for (int beat = 0; beat < 4; ++beat) {
      const double t = start + beat * kBeat;
      if (beat % 2 == 0) {
        // The glide is a ratio, so this drop runs from 110 to 45 Hz.
        b.note(t, 0.2, 110, 0.45, Envelope{0.002, 0.08, 0.02}, sine, 45.0 / 110.0);
      } else {
        noiseHit(b, noise, snare, t, 0.14, 0.07);
        b.note(t, 0.12, 180, 0.08, Envelope{0.002, 0.05, 0.02}, sine);
      }
      noiseHit(b, noise, hats, t + kBeat / 2, 0.07, 0.025);
    }
  }
  // The release lies within each note's own length, so notes that follow on directly do not
  // overlap.
  for (const TuneNote& n : kTune) {
    b.note(static_cast<double>(n.bar) * bar + n.beat * kBeat, n.beats * kBeat, note(n.tone), 0.14,
           Envelope{0.02, 0, 0.08}, lead, 1.0, 0.004);
  }
  return b.done(0.7f);
}

}  // namespace window
