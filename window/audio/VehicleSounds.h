#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace window {

// The sounds of vehicles, made from their workings: an engine is its firings (a ring of the exhaust
// and, in a diesel, a knock at each) over the harmonics of their rate, with rumble and tyre roar as
// noise; the bus's air brakes and doors are hiss, slide and clunk.
class VehicleSounds {
 public:
  // The revs a bus's engine clips are made at: played at pitch revs / kClipRevs.
  static constexpr float kClipRevs = 1200.0f;

  // One engine's voice: `cylinders` firings in each of `cycleHz` cycles a second (a cycle is two
  // turns of the crank), over `seconds`, a whole number of cycles.
  struct Engine {
    double cycleHz = 10;
    int cylinders = 6;
    double seconds = 1.0;
    double body = 150;    // Hz of the ring each firing sets off in the exhaust
    double ring = 0.006;  // seconds that ring lasts
    double bright = 0.3;  // 0 to 1: how strong the upper harmonics are
    double firing = 0.5;  // level of the rings
    double clatter = 0;   // level of a diesel's knock at each firing
    double rumble = 0.1;  // level of low noise
    double roar = 0;      // level of tyre roar
    double roarHz = 600;
    double whine = 0;  // Hz of a turbo's whine, 0 for none
    std::uint32_t seed = 1;
  };
  static std::vector<float> engine(int rate, const Engine& voice, float peak);

  // The bus's engine at its clip revs: the steady hum it always makes, and what load adds to it.
  static std::vector<float> busHum(int rate);
  static std::vector<float> busLoad(int rate);
  // A passing car, van, truck or tractor: engine and tyres at a steady cruise, a loop.
  static std::vector<float> traffic(int rate, std::string_view kind);
  // The air let out of the brakes as the bus comes to rest: a valve's click, then a hiss.
  static std::vector<float> brakeHiss(int rate);
  // The doors folding open (a hiss, the slide, the stop's clunk), shutting, and both at boarding.
  static std::vector<float> doorOpen(int rate);
  static std::vector<float> doorClose(int rate);
  static std::vector<float> doorBoard(int rate);
};

}  // namespace window
