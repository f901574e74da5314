/*
 * Writes a picture as a PNG file, refusing one whose buffer is not exactly width x height x 4
 * bytes, since the encoder reads that many through a bare pointer.
 */
#include "window/rendering/Image.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace window {

bool Image::writePng(const std::string& path, std::string& problem) const {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    problem = "no picture to write to " + path;
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    problem = "cannot write the picture " + path;
    return false;
  }
  return true;
}

}  // namespace window
