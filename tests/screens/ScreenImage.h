#pragma once

// Tolerant checks of a picture of the game, read back from its PNG file: what must be there, never
// exact pixels, so a change of looks elsewhere (a shade, a font, a mesh) does not break them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "window/ui/UiLayout.h"

namespace screens {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

class ScreenImage {
 public:
  // Nullopt with `problem` set when the file cannot be read as a picture.
  static std::optional<ScreenImage> read(const std::string& pngFile, std::string& problem);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const;

  // Of a rectangle's pixels (`inset` pixels in from its edges, clipped to the picture), the share
  // within `tolerance` of a colour in every channel.
  double shareNear(const window::ScreenRect& r, const engine::Color& colour, int tolerance = 40,
                   int inset = 3) const;
  // Of a rectangle's pixels, the share that pass `test`: a kind of colour rather than one colour (grass
  // lit and in the haze).
  double shareWhere(const window::ScreenRect& r, const std::function<bool(Rgb)>& test) const;
  // The mean colour of a rectangle, and of a band `width` pixels wide around it.
  Rgb mean(const window::ScreenRect& r) const;
  Rgb meanAround(const window::ScreenRect& r, int width = 10) const;
  // The spread (standard deviation) of the pixels' brightness in a rectangle, 0 to 255.
  double brightnessSpread(const window::ScreenRect& r) const;
  // How many colours a rectangle holds, each channel counted in 16 steps, sampled every 4th pixel.
  std::size_t coarseColours(const window::ScreenRect& r) const;

  // A UI element is on the picture: its colour over a fair share of its rectangle, or the rectangle
  // unlike what lies round it. False with `why` set.
  bool shows(const window::ScreenRect& r, const engine::Color& colour, std::string& why) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> rgb_;
};

// Per-channel mean difference of two colours, 0 to 255.
int difference(const Rgb& a, const Rgb& b);

}  // namespace screens
