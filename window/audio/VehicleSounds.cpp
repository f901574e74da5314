#include "window/audio/VehicleSounds.h"

#include <cmath>
#include <cstddef>

#include "window/audio/ClipBuilder.h"

namespace window {

namespace {

constexpr double kTau = 6.283185307179586;
using Envelope = ClipBuilder::Envelope;
using Filter = ClipBuilder::Filter;
using Noise = ClipBuilder::Noise;

// The doors of the bus from `start`: opening, a puff of air, the leaves sliding and the clunk where
// they stop; shutting, the slide first and the clunk louder, then the air let go.
void door(ClipBuilder& b, Noise& noise, double start, bool opening) {
  const ClipBuilder::Wave sine{{1, 1.0}};
  const double rate = b.rate();
  const double slideFrom = opening ? start + 0.08 : start;
  const double slide = 0.42;
  const double clunk = slideFrom + slide;
  if (opening)
    b.burst(start, 0.5, 0.5, Envelope{0.005, 0.12, 0.05}, Filter::bandPass(rate, 4000, 1.0), noise);
  // The slide rattles in its rails.
  Filter rails = Filter::lowPass(rate, 600);
  const std::size_t first = b.frameAt(slideFrom);
  const auto count = static_cast<std::size_t>(slide * rate);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double swell = std::sin(kTau / 2 * t / slide);
    b.add(first + i, 0.45 * swell * (1 + 0.5 * std::sin(kTau * 28 * t)) * rails(noise.white()));
  }
  const double hit = opening ? 0.7 : 1.0;
  b.note(clunk, 0.16, 95, hit, Envelope{0.001, 0.04, 0.02}, sine, 0.6);
  b.burst(clunk, 0.03, 0.5 * hit, Envelope{0.0005, 0.004, 0.005}, Filter::bandPass(rate, 2500, 1.2), noise);
  if (!opening)
    b.burst(clunk + 0.06, 0.35, 0.3, Envelope{0.01, 0.1, 0.05}, Filter::highPass(rate, 3000), noise);
}

}  // namespace

std::vector<float> VehicleSounds::engine(int rate, const Engine& v, float peak) {
  ClipBuilder tone(rate, v.seconds, ClipBuilder::Ends::Wrap);
  const double firingHz = v.cycleHz * v.cylinders;
  // Harmonics of the firing rate, falling off less the brighter the engine.
  const double fall = 1.6 - v.bright;
  const ClipBuilder::Wave harmonics{{1, 1.0},
                                    {2, std::pow(2, -fall)},
                                    {3, std::pow(3, -fall)},
                                    {4, std::pow(4, -fall)},
                                    {5, std::pow(5, -fall)},
                                    {6, std::pow(6, -fall)},
                                    {8, std::pow(8, -fall)},
                                    {10, std::pow(10, -fall)},
                                    {12, std::pow(12, -fall)}};
  const ClipBuilder::Wave sine{{1, 1.0}};
  tone.hold(firingHz, 0.5, harmonics);
  // The cycle's own rate and half the firing rate: no two firings are quite alike.
  tone.hold(v.cycleHz, 0.06, sine);
  tone.hold(firingHz / 2, 0.12, sine);
  if (v.whine > 0) tone.hold(v.whine, 0.03, sine);

  Noise noise(v.seed);
  // Each cylinder fires a little off its slot and a little stronger or weaker than the next, the
  // same in every cycle.
  std::vector<double> offset(static_cast<std::size_t>(v.cylinders)), strength(offset.size());
  for (std::size_t j = 0; j < offset.size(); ++j) {
    offset[j] = (noise.uniform() - 0.5) * 0.06 / firingHz;
    strength[j] = 0.85 + 0.3 * noise.uniform();
  }
  const auto cycles = static_cast<int>(std::lround(v.seconds * v.cycleHz));
  const auto ringSamples = static_cast<std::size_t>(v.ring * 6 * rate);
  const auto knockSamples = static_cast<std::size_t>(0.006 * rate);
  Filter knock = Filter::highPass(rate, 1500);
  for (int c = 0; c < cycles; ++c) {
    for (std::size_t j = 0; j < offset.size(); ++j) {
      // Half a firing from the cycle's start: the loop joins between two firings.
      const double at = (c + (static_cast<double>(j) + 0.5) / v.cylinders) / v.cycleHz + offset[j];
      const std::size_t first = tone.frameAt(at);
      for (std::size_t i = 0; i < ringSamples; ++i) {
        const double t = static_cast<double>(i) / rate;
        tone.add(first + i, v.firing * strength[j] * std::exp(-t / v.ring) * std::sin(kTau * v.body * t));
      }
      if (v.clatter > 0) {
        for (std::size_t i = 0; i < knockSamples; ++i) {
          const double t = static_cast<double>(i) / rate;
          tone.add(first + i, v.clatter * strength[j] * std::exp(-t / 0.0012) * knock(noise.white()));
        }
      }
    }
  }

  ClipBuilder air(rate, v.seconds, ClipBuilder::Ends::Fold, 0.15);
  Filter low = Filter::lowPass(rate, 180);
  Filter tyres = Filter::bandPass(rate, v.roarHz, 0.5);
  for (std::size_t i = 0; i < air.buffered(); ++i) {
    const double n = noise.white();
    air[i] = static_cast<float>(v.rumble * 3 * low(n) + v.roar * tyres(noise.white()));
  }
  tone.mix(air.take());
  return tone.done(peak);
}

std::vector<float> VehicleSounds::busHum(int rate) {
  // A six-cylinder diesel at kClipRevs: ten cycles a second, sixty firings.
  Engine v;
  v.cycleHz = kClipRevs / 120.0;
  v.cylinders = 6;
  v.body = 140;
  v.ring = 0.007;
  v.bright = 0.2;
  v.firing = 0.45;
  v.rumble = 0.12;
  v.seed = 11;
  return engine(rate, v, 0.5f);
}

std::vector<float> VehicleSounds::busLoad(int rate) {
  Engine v;
  v.cycleHz = kClipRevs / 120.0;
  v.cylinders = 6;
  v.body = 420;
  v.ring = 0.004;
  v.bright = 0.75;
  v.firing = 0.6;
  v.clatter = 0.35;
  v.rumble = 0.06;
  v.roar = 0.08;
  v.roarHz = 1500;  // the intake's rush
  v.whine = 2100;
  v.seed = 12;
  return engine(rate, v, 0.5f);
}

std::vector<float> VehicleSounds::traffic(int rate, std::string_view kind) {
  Engine v;
  if (kind == "traffic_car") {
    // A petrol four at 2400 rpm on the road: smooth, with the tyres as loud as the engine.
    v.cycleHz = 20;
    v.cylinders = 4;
    v.body = 220;
    v.ring = 0.003;
    v.bright = 0.1;
    v.firing = 0.25;
    v.rumble = 0.08;
    v.roar = 0.5;
    v.roarHz = 650;
    v.seed = 21;
  } else if (kind == "traffic_van") {
    // A diesel four at 1800 rpm: some knock, a deeper roar.
    v.cycleHz = 15;
    v.cylinders = 4;
    v.body = 180;
    v.ring = 0.005;
    v.bright = 0.35;
    v.firing = 0.4;
    v.clatter = 0.2;
    v.rumble = 0.1;
    v.roar = 0.4;
    v.roarHz = 500;
    v.seed = 22;
  } else if (kind == "traffic_truck") {
    // A big six at 960 rpm, deep and knocking, its turbo whining over it.
    v.cycleHz = 8;
    v.cylinders = 6;
    v.body = 110;
    v.ring = 0.009;
    v.bright = 0.55;
    v.firing = 0.6;
    v.clatter = 0.3;
    v.rumble = 0.2;
    v.roar = 0.3;
    v.roarHz = 350;
    v.whine = 2400;
    v.seed = 23;
  } else if (kind == "traffic_tractor") {
    // A slow three at 900 rpm: each firing a pop of its own up the stack.
    v.cycleHz = 7.5;
    v.cylinders = 3;
    v.seconds = 0.8;
    v.body = 85;
    v.ring = 0.016;
    v.bright = 0.6;
    v.firing = 1.0;
    v.clatter = 0.45;
    v.rumble = 0.15;
    v.roar = 0.1;
    v.roarHz = 300;
    v.seed = 24;
  } else {
    return {};
  }
  return engine(rate, v, 0.5f);
}

std::vector<float> VehicleSounds::brakeHiss(int rate) {
  ClipBuilder b(rate, 1.0);
  Noise noise(31);
  b.burst(0, 0.02, 0.8, Envelope{0.0005, 0.002, 0.005}, Filter::bandPass(rate, 3000, 1.5), noise);
  b.burst(0.02, 0.98, 0.7, Envelope{0.015, 0.3, 0.3}, Filter::highPass(rate, 2500), noise);
  b.burst(0.02, 0.98, 0.35, Envelope{0.015, 0.25, 0.3}, Filter::bandPass(rate, 6000, 2.0), noise);
  return b.done(0.6f);
}

std::vector<float> VehicleSounds::doorOpen(int rate) {
  ClipBuilder b(rate, 0.9);
  Noise noise(41);
  door(b, noise, 0, true);
  return b.done(0.6f);
}

std::vector<float> VehicleSounds::doorClose(int rate) {
  ClipBuilder b(rate, 0.9);
  Noise noise(42);
  door(b, noise, 0, false);
  return b.done(0.6f);
}

std::vector<float> VehicleSounds::doorBoard(int rate) {
  ClipBuilder b(rate, 1.8);
  Noise noise(43);
  door(b, noise, 0, true);
  door(b, noise, 0.9, false);
  return b.done(0.6f);
}

}  // namespace window
