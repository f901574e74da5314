#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

namespace window {

// One level of a texture's chain of ever smaller pictures: RGBA8 rows from the first.
struct MipLevel {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// The levels below an RGBA8 picture of `width` x `height`, each half the one above it (rounded down,
// at least 1) down to 1 x 1, each texel the mean of the two by two above it (of what there is at an odd
// edge), rounded. Made here rather than by the GL's own mipmap generation, whose first call on the
// software rasterizer makes the code it draws the levels with: most of a tenth of a second on the
// first frame's path.
std::vector<MipLevel> mipLevels(int width, int height, const std::vector<std::uint8_t>& rgba);

// Uploads the picture and its levels into the GL_TEXTURE_2D bound now, as RGBA8.
void uploadMipmapped(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace window
