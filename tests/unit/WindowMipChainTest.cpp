// The smaller pictures a texture is drawn from far off: their sizes down to one texel, and each texel
// the rounded mean of the ones above it, at odd edges too.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "window/rendering/MipChain.h"

namespace window {
namespace {

TEST(WindowMipChain, LevelsHalveDownToOneTexel) {
  const struct {
    int width, height;
    std::vector<std::pair<int, int>> levels;
  } cases[] = {
      {1, 1, {}},
      {2, 2, {{1, 1}}},
      {128, 64, {{64, 32}, {32, 16}, {16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}}},
      {5, 1, {{2, 1}, {1, 1}}},
      {3, 6, {{1, 3}, {1, 1}}},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.width * c.height * 4), 7);
    const std::vector<MipLevel> levels = mipLevels(c.width, c.height, rgba);
    ASSERT_EQ(levels.size(), c.levels.size()) << c.width << "x" << c.height;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i].width, c.levels[i].first) << c.width << "x" << c.height << " level " << i + 1;
      EXPECT_EQ(levels[i].height, c.levels[i].second) << c.width << "x" << c.height << " level " << i + 1;
      ASSERT_EQ(levels[i].rgba.size(), static_cast<std::size_t>(levels[i].width * levels[i].height * 4));
      for (std::uint8_t v : levels[i].rgba) ASSERT_EQ(v, 7);  // a plain picture stays plain
    }
  }
}

TEST(WindowMipChain, EachTexelIsTheRoundedMeanOfTheTwoByTwoAboveIt) {
  // 3 x 2 halves to 1 x 1 (rounded down, as the GL counts levels): the odd last column is left out.
  // Red's mean is whole, green's (a checkerboard of 0 and 255) a half that rounds up, blue's 1.75.
  const std::vector<std::uint8_t> rgba = {
      0,  0,   1, 255, 10, 255, 2, 255, 40, 0,   9, 255,  // top row
      20, 255, 2, 255, 30, 0,   2, 255, 60, 255, 9, 255,  // bottom row
  };
  const std::vector<MipLevel> levels = mipLevels(3, 2, rgba);
  ASSERT_EQ(levels.size(), 1u);
  ASSERT_EQ(levels[0].width, 1);
  ASSERT_EQ(levels[0].height, 1);
  // (0 + 10 + 20 + 30) / 4 = 15; (0 + 255 + 255 + 0) / 4 = 127.5 -> 128; (1 + 2 + 2 + 2) / 4 = 1.75 -> 2.
  EXPECT_EQ(levels[0].rgba, (std::vector<std::uint8_t>{15, 128, 2, 255}));

  // A picture big enough to be shared out over threads gives the same as row by row would.
  const int w = 512, h = 512;
  std::vector<std::uint8_t> big(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  const std::vector<MipLevel> mips = mipLevels(w, h, big);
  ASSERT_FALSE(mips.empty());
  for (int y = 0; y < h / 2; y += 37) {
    for (int x = 0; x < w / 2; x += 41) {
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int px, int py) { return big[(static_cast<std::size_t>(py) * w + px) * 4 + c]; };
        const unsigned sum =
            at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
        ASSERT_EQ(mips[0].rgba[(static_cast<std::size_t>(y) * (w / 2) + x) * 4 + c], (sum + 2) / 4)
            << x << "," << y << " channel " << c;
      }
    }
  }
}

}  // namespace
}  // namespace window
