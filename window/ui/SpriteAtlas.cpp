/*
 * Paints a fixed set of named pictures into one square RGBA texture and finds them again by name.
 * Small functions return distance functions, others combine these, and icons() stacks the results
 * in coloured layers under each name. The constructor gives every name a cell of the grid, then
 * turns the layers into pixels on several jobs at once. After that the pixels and cells are only
 * read: find() and texel() both go through cellOf(), which also settles driver names beyond the
 * painted ones. Shape coordinates are pixels of a 128 x 128 cell, so changing kCell without them
 * would misplace the drawings.
 */
#include "window/ui/SpriteAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/ParallelFor.h"

namespace window {

namespace {

// Signed distances in a cell's pixels (y down); below 0 is inside.
using Sdf = std::function<float(float x, float y)>;

// Alpha is kept apart from the colour (not multiplied in); the default is opaque white.
struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
};

// Takes 0xRRGGBB: 0xffc107 gives r = 1, g = 193/255 and b = 7/255.
Rgba hex(std::uint32_t rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, a};
}

const Rgba kWhite{1, 1, 1, 1};

Sdf circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// hw and hh are half sizes and include the rounding: the core shrinks by `round` and the last term
// grows it back. So box(36, 64, 13, 16, 3) spans x 23 to 49 and y 48 to 80. A `round` equal to the
// half height gives fully round ends.
Sdf box(float cx, float cy, float hw, float hh, float round = 0) {
  return [=](float x, float y) {
    const float qx = std::abs(x - cx) - hw + round, qy = std::abs(y - cy) - hh + round;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
  };
}
// Clamping t to 0..1 keeps the nearest point between the ends, which gives the line round caps of
// radius r. The two ends must differ, or the division is 0/0.
Sdf segment(float ax, float ay, float bx, float by, float r) {
  return [=](float x, float y) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t) - r;
  };
}
// A convex polygon, its corners in either turning order.
Sdf polygon(std::vector<std::array<float, 2>> p, float round = 0) {
  // The distance is that to the nearest edge, and its sign flips for each edge crossed by a level
  // ray from the point, so an odd count means inside. j starts at the last corner, which brings in
  // the closing edge. Unlike in box(), `round` grows the shape: corners at x = 40 with a round of
  // 2 reach x = 38.
  return [p = std::move(p), round](float x, float y) {
    float d = 1e9f;
    float sign = 1;
    const std::size_t n = p.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
      const float ex = p[j][0] - p[i][0], ey = p[j][1] - p[i][1];
      const float wx = x - p[i][0], wy = y - p[i][1];
      const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
      // One end of the edge is tested with >= and the other with <, so a corner level with the
      // point is not counted for both of its edges.
      const bool c1 = y >= p[i][1], c2 = y<p[j][1], c3 = ex * wy> ey * wx;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * d - round;
  };
}
// A band along the outline, `half` to either side: a circle of radius 22 with half 6.5 covers
// radii 15.5 to 28.5.
Sdf ring(Sdf shape, float half) {
  return [=](float x, float y) { return std::abs(shape(x, y)) - half; };
}
// The smallest distance wins, so a point is inside if any part holds it. An empty list stays at
// 1e9, which paints nothing.
Sdf unite(std::vector<Sdf> parts) {
  return [parts = std::move(parts)](float x, float y) {
    float d = 1e9f;
    for (const Sdf& s : parts) d = std::min(d, s(x, y));
    return d;
  };
}
// Negating the hole turns its inside into outside; the larger distance then keeps only points in
// the shape and out of the hole.
Sdf cut(Sdf shape, Sdf hole) {
  return [=](float x, float y) { return std::max(shape(x, y), -hole(x, y)); };
}
Sdf clip(Sdf shape, Sdf keep) {
  return [=](float x, float y) { return std::max(shape(x, y), keep(x, y)); };
}
// The half-plane x > at (or x < at with `left`).
Sdf rightOf(float at) {
  return [=](float x, float) { return at - x; };
}
// y runs down, so above the line means a smaller y, where y - at is negative.
Sdf above(float at) {
  return [=](float, float y) { return y - at; };
}
Sdf below(float at) {
  return [=](float, float y) { return at - y; };
}

// Layers are painted in list order, the first at the bottom. An Icon needs at least one, as the
// constructor reads the first layer's colour for the empty texels.
struct Layer {
  Sdf shape;
  Rgba colour;
};
using Icon = std::vector<Layer>;

Sdf speaker() {
  return unite({box(36, 64, 13, 16, 3), polygon({{40, 48}, {72, 24}, {72, 104}, {40, 80}}, 2)});
}

// Only the shackle moves with the arguments; the body stays centred on (64, 86). The legs run down
// to y = 66, past the body's top at 58, so no gap shows where they enter.
Sdf padlock(float shackleX, float shackleY) {
  const Sdf shackle = unite({clip(ring(circle(shackleX, shackleY, 22), 6.5f), above(shackleY)),
                             segment(shackleX - 22, shackleY, shackleX - 22, 66, 6.5f),
                             segment(shackleX + 22, shackleY, shackleX + 22, 66, 6.5f)});
  const Sdf body = cut(box(64, 86, 38, 28, 8), unite({circle(64, 80, 8), box(64, 92, 3.5f, 10)}));
  return unite({shackle, body});
}

Sdf note() {
  return unite({circle(44, 94, 13), circle(94, 84, 13), segment(55, 94, 55, 30, 4.5f),
                segment(105, 84, 105, 22, 4.5f), polygon({{51, 26}, {109, 16}, {109, 32}, {51, 42}})});
}

Sdf chevron(bool right) {
  // Mirrors about the cell's middle, so 30 becomes 98. That reverses the corners' turning order,
  // which polygon() accepts.
  auto px = [right](float x) { return right ? 128 - x : x; };
  return polygon({{px(30), 64}, {px(86), 20}, {px(86), 108}}, 6);
}

Sdf skyline() {
  const Sdf towers =
      unite({box(28, 80, 14, 36, 2), box(58, 64, 14, 52, 2), box(90, 86, 14, 30, 2), box(112, 94, 8, 22, 2)});
  std::vector<Sdf> windows;
  // The windows are holes: five rows of two in the tower around x = 58 and three single ones in
  // the tower around x = 28. The cell's background shows through them.
  for (int row = 0; row < 5; ++row) {
    for (float x : {52.0f, 64.0f}) windows.push_back(box(x, 28.0f + 14.0f * static_cast<float>(row), 3, 4));
  }
  for (int row = 0; row < 3; ++row) windows.push_back(box(28, 60.0f + 14.0f * static_cast<float>(row), 5, 4));
  return cut(towers, unite(windows));
}

Sdf snowflake() {
  std::vector<Sdf> arms;
  // Three bars through the centre, 60 degrees apart, make the six arms.
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 3;
    const float dx = std::cos(a) * 48, dy = std::sin(a) * 48;
    arms.push_back(segment(64 - dx, 64 - dy, 64 + dx, 64 + dy, 5));
    for (float side : {-1.0f, 1.0f}) {
      // Two small branches near each end.
      const float ex = 64 + side * std::cos(a) * 32, ey = 64 + side * std::sin(a) * 32;
      for (float turn : {-0.7f, 0.7f}) {
        // Adding pi on the far side turns the branch outward there too. For the level bar (a = 0)
        // the left branches start at x = 32 and head further left, 0.7 radians to either side of
        // the arm.
        const float b = a + (side > 0 ? 0 : std::numbers::pi_v<float>)+turn;
        arms.push_back(segment(ex, ey, ex + std::cos(b) * 14, ey + std::sin(b) * 14, 3.5f));
      }
    }
  }
  return unite(arms);
}

// The drivers to choose from, each a head and shoulders on a disc of their own colour: what tells them
// apart at a thumbnail's size is the hair, the headwear, the clothes and the face's extras.
enum class Hair { Short, Long, Curly, Bun, Bald };
struct Person {
  std::uint32_t backdrop, skin, hair, shirt, trim;
  Hair style;
  bool cap, beard, glasses;
};
// The row number is the N of "avatar_N", and cellOf() wraps by the number of rows. Reordering rows
// changes who a stored number shows, and adding one changes the wrapped numbers: avatar_7 is row 1
// with six rows but would be row 0 with seven.
constexpr Person kDrivers[] = {
    {0x9fd3f0, 0xf1c9a5, 0x4a2f1f, 0x2b4f8c, 0xffc107, Hair::Short, true, false, false},
    {0xf6c1c9, 0xf3d1b5, 0xa0442a, 0xc0392b, 0xffffff, Hair::Long, false, false, false},
    {0xc9e6b8, 0xe2b48f, 0x8d8d8d, 0x2e7d4f, 0xe8e8e8, Hair::Short, false, true, true},
    {0xffe29a, 0x8a5a3c, 0x1d1612, 0xf0a020, 0x6b3fa0, Hair::Curly, false, false, false},
    {0xffcfa0, 0xc68c62, 0x2a2a2a, 0xe8671c, 0xf5e663, Hair::Bald, false, false, true},
    {0xd7c4f0, 0xf6d7c0, 0xe6c15a, 0x7b4fb0, 0xffffff, Hair::Bun, true, false, false},
};

// Builds the figure from back to front, so the order of the push_back calls decides what hides
// what. The disc comes first and so also lends its colour to the transparent texels around it.
Icon driver(const Person& k) {
  const Sdf disc = circle(64, 64, 60);
  const Rgba skin = hex(k.skin), hair = hex(k.hair);
  Icon out;
  out.push_back({disc, hex(k.backdrop)});
  // Hair that falls behind the head and the shoulders comes first.
  if (k.style == Hair::Long)
    out.push_back({clip(unite({circle(64, 52, 29), box(64, 78, 27, 22, 8)}), disc), hair});
  if (k.style == Hair::Curly) {
    std::vector<Sdf> curls;
    for (int i = 0; i < 9; ++i) {
      // Nine curls from 0.95 pi to 2.05 pi. As y runs down, these angles pass over the crown, from
      // just below the head's middle on the left to the same height on the right.
      const float a = std::numbers::pi_v<float> * (0.95f + 1.1f * static_cast<float>(i) / 8.0f);
      curls.push_back(circle(64 + std::cos(a) * 25, 54 + std::sin(a) * 25, 11));
    }
    out.push_back({unite(curls), hair});
  }
  if (k.style == Hair::Bun) out.push_back({circle(64, 24, 11), hair});
  // Shoulders in the shirt, its collar in the trim colour, inside the disc.
  out.push_back({clip(box(64, 120, 46, 36, 26), disc), hex(k.shirt)});
  out.push_back({clip(unite({polygon({{50, 86}, {64, 100}, {56, 106}, {44, 92}}),
                             polygon({{78, 86}, {84, 92}, {72, 106}, {64, 100}})}),
                      disc),
                 hex(k.trim)});
  // The neck is the skin darkened by 15 percent, to stand apart from the face. It goes in before
  // the head, whose circle ends at y = 80 and hides the neck's top at 74.
  out.push_back({box(64, 84, 9, 10, 3), {skin.r * 0.85f, skin.g * 0.85f, skin.b * 0.85f, 1}});
  out.push_back({circle(64, 56, 24), skin});
  switch (k.style) {
    case Hair::Short:
    case Hair::Bun:
      out.push_back({clip(circle(64, 53, 26), above(47)), hair});
      break;
    case Hair::Long:
      out.push_back({clip(unite({circle(64, 52, 26), box(42, 62, 5, 14, 4), box(86, 62, 5, 14, 4)}),
                          unite({above(46), box(64, 62, 26, 16)})),
                     hair});
      break;
    case Hair::Curly:
      out.push_back({clip(circle(64, 53, 26), above(44)), hair});
      break;
    case Hair::Bald:
      out.push_back({unite({box(41, 54, 3, 8, 2), box(87, 54, 3, 8, 2)}), hair});
      break;
  }
  if (k.beard) {
    // The beard's circle is one pixel wider than the head, so no skin shows at the jaw. The small
    // box cut from it leaves skin for a mouth, which is why the drawn smile below is left out for
    // bearded drivers.
    out.push_back({cut(clip(circle(64, 58, 25), below(62)), box(64, 67, 7, 3, 3)), hex(k.hair)});
  }
  const Rgba ink = hex(0x2a1d17);
  out.push_back({unite({circle(55, 56, 3.2f), circle(73, 56, 3.2f)}), ink});
  if (!k.beard) out.push_back({clip(ring(circle(64, 62, 9), 1.8f), below(66)), ink});
  if (k.glasses) {
    out.push_back(
        {unite({ring(circle(55, 56, 7), 1.6f), ring(circle(73, 56, 7), 1.6f), segment(61, 55, 67, 55, 1.4f)}),
         hex(0x1f1f1f)});
  }
  // Added last, so the cap covers the hair and the top of the head.
  if (k.cap) {
    // A driver's cap: its crown in the shirt's colour, a band in the trim's, a dark peak.
    out.push_back({box(64, 32, 27, 10, 7), hex(k.shirt)});
    out.push_back({box(64, 39, 26, 3), hex(k.trim)});
    out.push_back({box(64, 44, 24, 3, 3), hex(0x1a1a1a)});
  }
  return out;
}

// The map is sorted by name and the constructor hands out cells in that order, so a new name moves
// the cells of those after it. Find pictures by name, never by a remembered cell. The grid has 8 x
// 8 = 64 cells; a 65th name would be painted past the end of the pixels.
std::map<std::string, Icon, std::less<>> icons() {
  std::map<std::string, Icon, std::less<>> out;
  out["icon_pause"] = {{unite({box(46, 64, 11, 36, 5), box(82, 64, 11, 36, 5)}), kWhite}};
  // A trumpet horn, mouthpiece to the left, its bell sounding to the right.
  out["icon_horn"] = {
      {unite({circle(16, 64, 8), segment(16, 64, 46, 64, 5),
              polygon({{42, 57}, {84, 36}, {84, 92}, {42, 71}}, 2), box(88, 64, 6, 34, 5),
              clip(unite({ring(circle(80, 64, 34), 3.5f), ring(circle(80, 64, 46), 3.5f)}), rightOf(100))}),
       kWhite}};
  // Cutting the rings at x = 80 leaves only their right-hand arcs, which read as waves leaving the
  // speaker.
  out["icon_sound_on"] = {
      {unite(
           {speaker(), clip(unite({ring(circle(72, 64, 22), 4), ring(circle(72, 64, 38), 4)}), rightOf(80))}),
       kWhite}};
  out["icon_sound_off"] = {
      {unite({speaker(), segment(84, 50, 110, 78, 5), segment(84, 78, 110, 50, 5)}), kWhite}};
  out["icon_music_on"] = {{note(), kWhite}};
  // The groove cut from the note is 11 to each side and the stroke 5, which leaves a gap of 6
  // pixels along both edges. Without it a white stroke would merge with the white note.
  out["icon_music_off"] = {{cut(note(), segment(14, 14, 114, 114, 11)), kWhite},
                           {segment(18, 18, 110, 110, 5), kWhite}};
  out["icon_camera"] = {
      {cut(unite({box(64, 72, 50, 32, 10), box(64, 36, 18, 10, 4)}), circle(64, 72, 22)), kWhite},
      {circle(64, 72, 13), kWhite}};
  out["icon_door"] = {
      {cut(box(64, 64, 28, 50, 4), unite({box(64, 40, 17, 17, 3), circle(82, 74, 5)})), kWhite}};
  out["icon_arrow_left"] = {{chevron(false), kWhite}};
  out["icon_arrow_right"] = {{chevron(true), kWhite}};
  out["icon_arrows"] = {
      {unite({polygon({{10, 64}, {52, 30}, {52, 98}}, 4), polygon({{118, 64}, {76, 30}, {76, 98}}, 4)}),
       kWhite}};
  const Sdf wheel = unite({ring(circle(64, 64, 48), 8), circle(64, 64, 13), segment(16, 60, 112, 60, 6.5f),
                           segment(64, 64, 64, 112, 6.5f)});
  out["icon_wheel"] = {{wheel, kWhite}};
  out["icon_video"] = {{cut(box(64, 64, 50, 36, 10), polygon({{52, 44}, {84, 64}, {52, 84}}, 2)), kWhite}};
  out["icon_coin"] = {{circle(64, 64, 54), hex(0xc98a00)},
                      {circle(64, 62, 48), hex(0xffc83d)},
                      {ring(circle(64, 62, 38), 2.5f), hex(0xd99a00)},
                      {box(64, 62, 8, 22, 3), hex(0xd99a00)}};
  out["icon_lock"] = {{padlock(64, 50), kWhite}};
  // A second name for the same picture; it is painted again into a cell of its own.
  out["lock"] = out["icon_lock"];
  // The shackle sits 22 to the right and 16 higher than in the closed lock, so its right leg, at x
  // = 108, stands beside the body. Clipping at x = 60 also trims the body that padlock() draws, so
  // the whole body is added again.
  out["icon_open"] = {
      {unite({clip(padlock(86, 34), rightOf(60)),
              cut(box(64, 86, 38, 28, 8), unite({circle(64, 80, 8), box(64, 92, 3.5f, 10)}))}),
       kWhite}};
  out["city_level_open"] = {{skyline(), kWhite}};
  out["city_level_locked"] = {{skyline(), hex(0x9aa4ae)}};
  out["snow_level_open"] = {{snowflake(), kWhite}};
  out["snow_level_locked"] = {{snowflake(), hex(0x9aa4ae)}};
  // Eight dots fading round a circle; the renderer turns it while it shows.
  Icon spinner;
  // Each dot sits 45 degrees on from the last, clockwise on screen, with alpha rising from 0.2 to
  // 0.9. Their centres are about 32 pixels apart against a width of 22, so they do not blend into
  // each other.
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
    spinner.push_back({circle(64 + std::cos(a) * 42, 64 + std::sin(a) * 42, 11),
                       {1, 1, 1, 0.2f + 0.1f * static_cast<float>(i)}});
  }
  out["icon_spinner"] = spinner;
  // The shoulders' box reaches down to y = 148, beyond the cell; the clip ends them in a flat edge
  // at 120.
  out["avatar"] = {{unite({circle(64, 44, 23), clip(box(64, 112, 42, 36, 30), above(120))}), kWhite}};
  for (std::size_t i = 0; i < std::size(kDrivers); ++i)
    out["avatar_" + std::to_string(i)] = driver(kDrivers[i]);
  out["splash_logo"] = {{box(64, 58, 58, 32, 12), hex(0xffc107)},
                        {unite({box(26, 46, 12, 12, 3), box(56, 46, 12, 12, 3), box(86, 46, 12, 12, 3),
                                box(112, 52, 6, 18, 3)}),
                         hex(0x2b4c6f)},
                        {box(64, 76, 58, 3), hex(0xe08a00)},
                        {unite({circle(32, 92, 13), circle(96, 92, 13)}), hex(0x222222)},
                        {unite({circle(32, 92, 5), circle(96, 92, 5)}), hex(0xbbbbbb)}};
  return out;
}

}  // namespace

// The texture starts fully transparent, and cells without a picture stay so. Cells are handed out
// first, on one thread, and the painting jobs then only read that list.
SpriteAtlas::SpriteAtlas() : pixels_(static_cast<std::size_t>(kSize) * kSize * 4, 0) {
  // `painted` holds pointers into this map, so it has to live until parallelFor is done.
  const auto all = icons();
  std::vector<std::pair<const Icon*, Cell>> painted;
  int index = 0;
  for (const auto& [name, layers] : all) {
    // Fills the grid row by row: index 9 lands in column 1 of row 1.
    const int column = index % kColumns, row = index / kColumns;
    ++index;
    Cell cell{column, row, {}};
    // Half a texel in from the cell's edges, so filtering never reaches the neighbour.
    const float inset = 0.5f / kSize;
    // For column 1 this gives u from 128.5/1024 to 255.5/1024.
    cell.region = {static_cast<float>(column * kCell) / kSize + inset,
                   static_cast<float>(row * kCell) / kSize + inset,
                   static_cast<float>((column + 1) * kCell) / kSize - inset,
                   static_cast<float>((row + 1) * kCell) / kSize - inset};
    cells_.emplace(name, cell);
    painted.emplace_back(&layers, cell);
  }
  // Every texel stands alone: the rows of all the cells are painted side by side.
  base::parallelFor(painted.size() * kCell, [&](std::size_t job) {
    // One job is one row of one cell: job 300 is row 44 of the cell at index 2. No two jobs write
    // the same bytes, so the shared pixels need no lock.
    const auto& [icon, cell] = painted[job / kCell];
    const Icon& layers = *icon;
    const int y = static_cast<int>(job % kCell);
    for (int x = 0; x < kCell; ++x) {
      // Distances are taken at the texel's centre.
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // Transparent texels take the first layer's colour: filtering then blends no dark fringe in.
      Rgba out = layers.front().colour;
      out.a = 0;
      for (const Layer& layer : layers) {
        // Turns the distance into an edge one pixel wide: 1 from half a pixel inside, 0 from half
        // a pixel outside, 0.5 on the outline. A distance of -0.25 gives 0.75, then scaled by the
        // layer's alpha.
        const float cover = std::clamp(0.5f - layer.shape(px, py), 0.0f, 1.0f) * layer.colour.a;
        // Besides saving work, this keeps `a` above 0 for the division in mix.
        if (cover <= 0) continue;
        // Lays the layer over what is there. A cover of 0.5 on an empty texel gives alpha 0.5 and
        // the layer's pure colour; on an opaque one alpha stays 1 and the colours mix evenly.
        const float a = cover + out.a * (1 - cover);
        auto mix = [&](float top, float under) { return (top * cover + under * out.a * (1 - cover)) / a; };
        out = {mix(layer.colour.r, out.r), mix(layer.colour.g, out.g), mix(layer.colour.b, out.b), a};
      }
      std::uint8_t* p = &pixels_[(static_cast<std::size_t>(cell.row * kCell + y) * kSize +
                                  static_cast<std::size_t>(cell.column * kCell + x)) *
                                 4];
      p[0] = static_cast<std::uint8_t>(std::lround(out.r * 255));
      p[1] = static_cast<std::uint8_t>(std::lround(out.g * 255));
      p[2] = static_cast<std::uint8_t>(std::lround(out.b * 255));
      p[3] = static_cast<std::uint8_t>(std::lround(out.a * 255));
    }
  });
}

// An exact name wins; only then does the "avatar" rule apply. Other unknown names give null.
const SpriteAtlas::Cell* SpriteAtlas::cellOf(std::string_view sprite) const {
  if (auto it = cells_.find(sprite); it != cells_.end()) return &it->second;
  if (sprite.starts_with("avatar")) {
    // A driver past the painted ones is one of them again, counted round; any other name is the
    // plain figure, tinted by its element.
    const std::string_view digits = sprite.substr(std::string_view("avatar").size());
    // Needs an underscore and one to nine digits, nothing else, so stoull cannot throw. avatar_8
    // becomes 8 % 6 = 2 and shows avatar_2; a longer number falls through to the plain figure.
    if (digits.size() > 1 && digits.size() <= 10 && digits[0] == '_' &&
        digits.find_first_not_of("0123456789", 1) == std::string_view::npos) {
      const unsigned long long n = std::stoull(std::string(digits.substr(1)));
      if (auto it = cells_.find("avatar_" + std::to_string(n % std::size(kDrivers))); it != cells_.end())
        return &it->second;
    }
    if (auto it = cells_.find("avatar"); it != cells_.end()) return &it->second;
  }
  return nullptr;
}

// Goes by the name alone, without looking in the atlas. "avatar" and a bare "avatar_" are not
// coloured, as the figure they show is white.
bool SpriteAtlas::coloured(std::string_view sprite) {
  return sprite == "icon_coin" || sprite == "splash_logo" ||
         (sprite.starts_with("avatar_") && sprite.size() > std::string_view("avatar_").size());
}

// The pointer leads into cells_, which does not change after construction, so it holds as long as
// this atlas does.
const SpriteAtlas::Region* SpriteAtlas::find(std::string_view sprite) const {
  const Cell* cell = cellOf(sprite);
  return cell ? &cell->region : nullptr;
}

// Red is in the top byte and alpha in the lowest, so opaque white reads 0xffffffff. An unknown
// sprite or a point outside the cell gives 0, the same as a texel of transparent black.
std::uint32_t SpriteAtlas::texel(std::string_view sprite, int x, int y) const {
  const Cell* cell = cellOf(sprite);
  if (!cell || x < 0 || y < 0 || x >= kCell || y >= kCell) return 0;
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(cell->row * kCell + y) * kSize +
                                    static_cast<std::size_t>(cell->column * kCell + x)) *
                                   4];
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace window
