/*
 * Shrinks a picture on the CPU into its mipmap levels and hands them to GL. uploadMipmapped sends
 * the picture itself as level 0, and what mipLevels returns becomes levels 1 and up. Each level is
 * computed from the one finished just before it, so only the rows within a level can run at once.
 */
#include "window/rendering/MipChain.h"

#include <algorithm>
#include <cstddef>

#include "base/ParallelFor.h"

namespace window {

std::vector<MipLevel> mipLevels(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::vector<MipLevel> levels;
  // The longer side, an int, reaches 1 after at most 30 halvings, so the vector never has to grow.
  levels.reserve(32);  // `above` points into it
  const std::vector<std::uint8_t>* above = &rgba;
  int w = width, h = height;
  while (w > 1 || h > 1) {
    MipLevel level;
    level.width = std::max(w / 2, 1);
    level.height = std::max(h / 2, 1);
    level.rgba.resize(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) * 4);
    const std::vector<std::uint8_t>& from = *above;
    const int fromWidth = w, fromHeight = h;
    // A big picture's rows are shared out; a small one's are not worth a thread.
    auto row = [&](std::size_t y) {
      // The clamp matters only when the side above is 1: both indices are then 0, and counting
      // that row twice keeps the mean right.
      const int y0 = static_cast<int>(y) * 2, y1 = std::min(y0 + 1, fromHeight - 1);
      for (int x = 0; x < level.width; ++x) {
        const int x0 = x * 2, x1 = std::min(x0 + 1, fromWidth - 1);
        const std::size_t corners[4] = {(static_cast<std::size_t>(y0) * fromWidth + x0) * 4,
                                        (static_cast<std::size_t>(y0) * fromWidth + x1) * 4,
                                        (static_cast<std::size_t>(y1) * fromWidth + x0) * 4,
                                        (static_cast<std::size_t>(y1) * fromWidth + x1) * 4};
        std::uint8_t* out = &level.rgba[(y * static_cast<std::size_t>(level.width) + x) * 4];
        for (std::size_t c = 0; c < 4; ++c) {
          const unsigned sum =
              from[corners[0] + c] + from[corners[1] + c] + from[corners[2] + c] + from[corners[3] + c];
          // Adding 2 rounds halves up: 10, 10, 11, 11 sum to 42, and 44 / 4 gives 11.
          out[c] = static_cast<std::uint8_t>((sum + 2) / 4);
        }
      }
    };
    const auto rows = static_cast<std::size_t>(level.height);
    // Each row writes only its own texels and reads the finished level above, so order is free.
    // The threshold equals 256 x 256 texels.
    if (static_cast<std::size_t>(level.width) * rows >= 64 * 1024) {
      base::parallelFor(rows, row);
    } else {
      for (std::size_t y = 0; y < rows; ++y) row(y);
    }
    levels.push_back(std::move(level));
    above = &levels.back().rgba;
    w = levels.back().width;
    h = levels.back().height;
  }
  return levels;
}

void uploadMipmapped(int width, int height, const std::vector<std::uint8_t>& rgba) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const std::vector<MipLevel> levels = mipLevels(width, height, rgba);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const MipLevel& l = levels[i];
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, l.width, l.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, l.rgba.data());
  }
}

}  // namespace window
