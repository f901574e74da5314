#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace window {

// A picture read back from the renderer: RGBA, 8 bits a channel, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  struct Pixel {
    std::uint8_t r, g, b, a;
  };
  Pixel at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  // False with `problem` set when the file cannot be written.
  bool writePng(const std::string& path, std::string& problem) const;
};

}  // namespace window
