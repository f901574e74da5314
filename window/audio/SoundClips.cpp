#include "window/audio/SoundClips.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "window/audio/AmbientSounds.h"
#include "window/audio/ClipBuilder.h"
#include "window/audio/GroundSounds.h"
#include "window/audio/MenuMusic.h"
#include "window/audio/VehicleSounds.h"

namespace window {

namespace {

constexpr double kTau = 6.283185307179586;
using Envelope = ClipBuilder::Envelope;

double note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

std::vector<float> click(int rate) {
  ClipBuilder b(rate, 0.045);
  ClipBuilder::Noise noise(71);
  b.strike(0, 0.045, 1800, 1.0, 0.008);
  b.burst(0, 0.01, 0.4, Envelope{0.0005, 0.002, 0.002}, ClipBuilder::Filter::highPass(rate, 2000), noise);
  return b.done(0.6f);
}

// A harmonic-rich tone whose harmonics near `formant` Hz stand out: the horn's bell.
ClipBuilder::Wave brass(double frequency, double formant) {
  std::vector<std::pair<int, double>> harmonics;
  for (int n = 1; n <= 14; ++n) {
    const double off = (n * frequency - formant) / 450.0;
    harmonics.emplace_back(n, (1.0 / n) * (1 + 1.6 * std::exp(-off * off)));
  }
  return ClipBuilder::Wave(harmonics);
}

// The bus's air horn: two low brassy tones a third apart, with the rasp of the reed. Half a second
// of whole periods (186 and 234 Hz, and the 30 Hz rasp), looped for as long as it is held.
std::vector<float> airHorn(int rate) {
  ClipBuilder b(rate, 0.5, ClipBuilder::Ends::Wrap);
  b.hold(186, 0.5, brass(186, 900));
  b.hold(234, 0.45, brass(234, 1100));
  for (std::size_t i = 0; i < b.frames(); ++i) {
    b[i] *= static_cast<float>(1 + 0.15 * std::sin(kTau * 30 * static_cast<double>(i) / rate));
  }
  return b.done(0.55f);
}

// The second horn, a bright musical one: a rising call of three notes on a reed, over and over
// while it is held.
std::vector<float> musicalHorn(int rate) {
  ClipBuilder b(rate, 1.2, ClipBuilder::Ends::Wrap);
  const ClipBuilder::Wave reed{{1, 1.0}, {2, 0.3}, {3, 0.45}, {4, 0.15}, {5, 0.25}, {7, 0.1}};
  b.note(0.0, 0.17, note(7), 0.5, Envelope{0.01, 0, 0.03}, reed);
  b.note(0.2, 0.17, note(11), 0.5, Envelope{0.01, 0, 0.03}, reed);
  b.note(0.4, 0.6, note(14), 0.55, Envelope{0.01, 0, 0.1}, reed, 1.0, 0.006);
  return b.done(0.55f);
}

}  // namespace

int SoundClips::rateFor(int sampleRate) {
  return std::max(sampleRate, 8000);
}

SoundClips::SoundClips(int sampleRate) : sampleRate_(rateFor(sampleRate)) {
  const int r = sampleRate_;
  clips_.emplace("menu_music", MenuMusic::make(r));
  clips_.emplace("button_click", click(r));
  clips_.emplace("horn", airHorn(r));
  clips_.emplace("horn_high", musicalHorn(r));
  {
    ClipBuilder b(r, 0.7);
    b.strike(0, 0.7, note(7), 0.8, 0.2);
    b.strike(0.12, 0.58, note(12), 0.8, 0.25);
    clips_.emplace("checkpoint", b.done(0.6f));
  }
  {
    // A bell: its partials are not whole multiples of the note.
    ClipBuilder b(r, 1.4);
    b.strike(0, 1.4, note(12), 1.0, 0.45, {{1.0, 1.0}, {2.76, 0.5}, {5.4, 0.25}, {8.93, 0.12}});
    clips_.emplace("checkpoint_bell", b.done(0.6f));
  }
  {
    ClipBuilder b(r, 0.9);
    for (int i = 0; i < 3; ++i)
      b.strike(i * 0.1, 0.9 - i * 0.1, note(15 + i * 4 - (i == 2 ? 1 : 0)), 0.6, 0.3);
    clips_.emplace("checkpoint_chime", b.done(0.6f));
  }
  clips_.emplace(std::string(kEngineHum), VehicleSounds::busHum(r));
  clips_.emplace(std::string(kEngineLoad), VehicleSounds::busLoad(r));
  clips_.emplace(std::string(kBrakeHiss), VehicleSounds::brakeHiss(r));
  clips_.emplace("door_open", VehicleSounds::doorOpen(r));
  clips_.emplace("door_close", VehicleSounds::doorClose(r));
  clips_.emplace("door_board", VehicleSounds::doorBoard(r));
  for (const char* kind : {"traffic_car", "traffic_van", "traffic_truck", "traffic_tractor"}) {
    clips_.emplace(kind, VehicleSounds::traffic(r, kind));
  }
  clips_.emplace("surface_gravel", GroundSounds::gravel(r));
  clips_.emplace("surface_dirt", GroundSounds::dirt(r));
  clips_.emplace("surface_snow", GroundSounds::snow(r));
  clips_.emplace("surface_mud", GroundSounds::mud(r));
  clips_.emplace("surface_water", GroundSounds::water(r));
  clips_.emplace(std::string(kSplash), GroundSounds::splash(r));
  clips_.emplace("ambient_birds", AmbientSounds::leaves(r));
  clips_.emplace("ambient_wind", AmbientSounds::wind(r));
  clips_.emplace("bird_chirp", AmbientSounds::chirp(r));
  clips_.emplace("bird_song", AmbientSounds::song(r));
  clips_.emplace("bird_tweet", AmbientSounds::tweet(r));
}

const std::vector<float>* SoundClips::find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> SoundClips::names() const {
  std::vector<std::string> out;
  for (const auto& [name, samples] : clips_) out.push_back(name);
  return out;
}

}  // namespace window
