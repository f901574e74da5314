#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace window {

// The UI's pictures, painted by code into one RGBA texture when the renderer starts: icons for the
// HUD (pause, horn, sound, camera, door, the control modes), the menu's (music, sound, locks, level
// kinds, coins, the drivers to choose from) and the splash. Each is a stack of shapes given by signed
// distances, so edges come out smooth at any size; most are white, for the UI's colour to tint them.
class SpriteAtlas {
 public:
  static constexpr int kCell = 128;
  static constexpr int kColumns = 8;
  static constexpr int kSize = kCell * kColumns;

  struct Region {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };

  SpriteAtlas();

  // The picture a scene's sprite name stands for; null when there is none (the element is then drawn
  // as its colour). "avatar_N" is driver N, counted round the painted drivers; "avatar" and any other
  // name beginning so is the plain figure.
  const Region* find(std::string_view sprite) const;
  bool has(std::string_view sprite) const { return find(sprite) != nullptr; }
  // Whether a picture is painted in its own colours (a coin, a driver), which a tint would spoil,
  // rather than white for the UI to tint.
  static bool coloured(std::string_view sprite);

  // kSize x kSize RGBA rows from the top, not premultiplied.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // The RGBA of a texel, for tests: (x, y) from the top-left of sprite `name`'s cell, in 0..kCell.
  std::uint32_t texel(std::string_view sprite, int x, int y) const;

 private:
  struct Cell {
    int column = 0, row = 0;
    Region region;
  };
  const Cell* cellOf(std::string_view sprite) const;

  std::vector<std::uint8_t> pixels_;
  std::map<std::string, Cell, std::less<>> cells_;
};

}  // namespace window
