/*
 * Loads a PNG into a flat buffer of 8-bit RGB and answers statistical questions about rectangles
 * of it, so that tests can judge a picture without comparing exact pixels. Each measurement first
 * turns its float rectangle into whole pixels through clip(), then walks that span and reads
 * pixels with at(). shows() combines the colour share with the contrast against the surroundings
 * into one verdict. An image does not change once read() has filled it, so the measurements can be
 * called in any order.
 */
#include "tests/screens/ScreenImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace screens {

namespace {

struct Span {
  int x0, y0, x1, y1;
};

// Rounds the edges, not the width, and keeps x1 and y1 exclusive. With x 10.4, width 20.2 and
// inset 3, the edges round to 10 and 31, giving columns 13 to 27. A rectangle off the picture, or
// thinner than its insets, gives x1 <= x0 or y1 <= y0, so the callers' loops run zero times.
Span clip(const window::ScreenRect& r, int inset, int width, int height) {
  return {std::max(static_cast<int>(std::lround(r.x)) + inset, 0),
          std::max(static_cast<int>(std::lround(r.y)) + inset, 0),
          std::min(static_cast<int>(std::lround(r.x + r.width)) - inset, width),
          std::min(static_cast<int>(std::lround(r.y + r.height)) - inset, height)};
}

int channel(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

int difference(const Rgb& a, const Rgb& b) {
  return (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) / 3;
}

std::optional<ScreenImage> ScreenImage::read(const std::string& pngFile, std::string& problem) {
  int w = 0, h = 0, n = 0;
  // The final 3 makes stb_image convert whatever the file holds to RGB; n only receives the file's
  // own channel count.
  stbi_uc* data = stbi_load(pngFile.c_str(), &w, &h, &n, 3);
  if (!data) {
    problem = pngFile + ": " + stbi_failure_reason();
    return std::nullopt;
  }
  ScreenImage image;
  image.width_ = w;
  image.height_ = h;
  image.rgb_.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  stbi_image_free(data);
  return image;
}

// Pixels lie row by row, three bytes each: at width 1280, (2, 1) starts at byte (1280 + 2) * 3 =
// 3846. There is no bounds check, so x and y must lie inside the picture.
Rgb ScreenImage::at(int x, int y) const {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3;
  return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

double ScreenImage::shareNear(const window::ScreenRect& r, const engine::Color& colour, int tolerance,
                              int inset) const {
  const Span s = clip(r, inset, width_, height_);
  const Rgb want{channel(colour.r), channel(colour.g), channel(colour.b)};
  long total = 0, hits = 0;
  for (int y = s.y0; y < s.y1; ++y) {
    for (int x = s.x0; x < s.x1; ++x) {
      const Rgb p = at(x, y);
      ++total;
      hits += std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
                      std::abs(p.b - want.b) <= tolerance
                  ? 1
                  : 0;
    }
  }
  // An empty span gives 0 instead of dividing by zero.
  return total ? static_cast<double>(hits) / static_cast<double>(total) : 0.0;
}

double ScreenImage::shareWhere(const window::ScreenRect& r, const std::function<bool(Rgb)>& test) const {
  const Span s = clip(r, 0, width_, height_);
  long total = 0, hits = 0;
  for (int y = s.y0; y < s.y1; ++y) {
    for (int x = s.x0; x < s.x1; ++x) {
      ++total;
      hits += test(at(x, y)) ? 1 : 0;
    }
  }
  return total ? static_cast<double>(hits) / static_cast<double>(total) : 0.0;
}

Rgb ScreenImage::mean(const window::ScreenRect& r) const {
  const Span s = clip(r, 0, width_, height_);
  long n = 0, sr = 0, sg = 0, sb = 0;
  for (int y = s.y0; y < s.y1; ++y) {
    for (int x = s.x0; x < s.x1; ++x) {
      const Rgb p = at(x, y);
      sr += p.r, sg += p.g, sb += p.b, ++n;
    }
  }
  if (n == 0) return {};
  return {static_cast<int>(sr / n), static_cast<int>(sg / n), static_cast<int>(sb / n)};
}

Rgb ScreenImage::meanAround(const window::ScreenRect& r, int band) const {
  const Span inner = clip(r, 0, width_, height_);
  const Span outer =
      clip({r.x - static_cast<float>(band), r.y - static_cast<float>(band),
            r.width + 2.0f * static_cast<float>(band), r.height + 2.0f * static_cast<float>(band)},
           0, width_, height_);
  long n = 0, sr = 0, sg = 0, sb = 0;
  for (int y = outer.y0; y < outer.y1; ++y) {
    for (int x = outer.x0; x < outer.x1; ++x) {
      // Leaves out the rectangle itself, so only the band counts: 100 by 20 with a band of 10
      // leaves 120 * 40 - 2000 = 2800 pixels.
      if (x >= inner.x0 && x < inner.x1 && y >= inner.y0 && y < inner.y1) continue;
      const Rgb p = at(x, y);
      sr += p.r, sg += p.g, sb += p.b, ++n;
    }
  }
  if (n == 0) return {-255, -255, -255};  // nothing around it: unlike anything
  return {static_cast<int>(sr / n), static_cast<int>(sg / n), static_cast<int>(sb / n)};
}

double ScreenImage::brightnessSpread(const window::ScreenRect& r) const {
  const Span s = clip(r, 0, width_, height_);
  double sum = 0, sumSq = 0;
  long n = 0;
  for (int y = s.y0; y < s.y1; ++y) {
    for (int x = s.x0; x < s.x1; ++x) {
      const Rgb p = at(x, y);
      const double v = 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
      sum += v, sumSq += v * v, ++n;
    }
  }
  if (n == 0) return 0.0;
  const double m = sum / static_cast<double>(n);
  // Variance as the mean of squares minus the squared mean: half 0 and half 200 gives 20000 -
  // 10000, a spread of 100. Rounding can push a flat area slightly below zero, which sqrt would
  // turn into NaN.
  return std::sqrt(std::max(0.0, sumSq / static_cast<double>(n) - m * m));
}

std::size_t ScreenImage::coarseColours(const window::ScreenRect& r) const {
  const Span s = clip(r, 0, width_, height_);
  std::set<int> seen;
  for (int y = s.y0; y < s.y1; y += 4) {
    for (int x = s.x0; x < s.x1; x += 4) {
      const Rgb p = at(x, y);
      // Packs the top four bits of each channel into one key: (255, 128, 15) becomes 15, 8, 0, or
      // 3968.
      seen.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
    }
  }
  return seen.size();
}

bool ScreenImage::shows(const window::ScreenRect& r, const engine::Color& colour, std::string& why) const {
  const double share = shareNear(r, colour);
  const int unlike = difference(mean(r), meanAround(r));
  // Either test is enough, so an element drawn in another shade still passes by contrast. A share
  // of 0.1 with means (60, 60, 60) and (40, 50, 60) differs by 10 and fails.
  if (share >= 0.3 || unlike >= 12) return true;
  why = "only " + std::to_string(share) + " of it near its colour, and it differs by " +
        std::to_string(unlike) + " from what lies round it";
  return false;
}

}  // namespace screens
