#include "window/ui/SpriteAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace window {

namespace {

// Signed distances in a cell's pixels (y down); below 0 is inside.
using Sdf = std::function<float(float x, float y)>;

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
};

Rgba hex(std::uint32_t rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, a};
}

const Rgba kWhite{1, 1, 1, 1};

Sdf circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
Sdf box(float cx, float cy, float hw, float hh, float round = 0) {
  return [=](float x, float y) {
    const float qx = std::abs(x - cx) - hw + round, qy = std::abs(y - cy) - hh + round;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
  };
}
Sdf segment(float ax, float ay, float bx, float by, float r) {
  return [=](float x, float y) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t) - r;
  };
}
// A convex polygon, its corners in either turning order.
Sdf polygon(std::vector<std::array<float, 2>> p, float round = 0) {
  return [p = std::move(p), round](float x, float y) {
    float d = 1e9f;
    float sign = 1;
    const std::size_t n = p.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
      const float ex = p[j][0] - p[i][0], ey = p[j][1] - p[i][1];
      const float wx = x - p[i][0], wy = y - p[i][1];
      const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
      const bool c1 = y >= p[i][1], c2 = y<p[j][1], c3 = ex * wy> ey * wx;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * d - round;
  };
}
Sdf ring(Sdf shape, float half) {
  return [=](float x, float y) { return std::abs(shape(x, y)) - half; };
}
Sdf unite(std::vector<Sdf> parts) {
  return [parts = std::move(parts)](float x, float y) {
    float d = 1e9f;
    for (const Sdf& s : parts) d = std::min(d, s(x, y));
    return d;
  };
}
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
Sdf above(float at) {
  return [=](float, float y) { return y - at; };
}

struct Layer {
  Sdf shape;
  Rgba colour;
};
using Icon = std::vector<Layer>;

Sdf speaker() {
  return unite({box(36, 64, 13, 16, 3), polygon({{40, 48}, {72, 24}, {72, 104}, {40, 80}}, 2)});
}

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
  auto px = [right](float x) { return right ? 128 - x : x; };
  return polygon({{px(30), 64}, {px(86), 20}, {px(86), 108}}, 6);
}

Sdf skyline() {
  const Sdf towers =
      unite({box(28, 80, 14, 36, 2), box(58, 64, 14, 52, 2), box(90, 86, 14, 30, 2), box(112, 94, 8, 22, 2)});
  std::vector<Sdf> windows;
  for (int row = 0; row < 5; ++row) {
    for (float x : {52.0f, 64.0f}) windows.push_back(box(x, 28.0f + 14.0f * static_cast<float>(row), 3, 4));
  }
  for (int row = 0; row < 3; ++row) windows.push_back(box(28, 60.0f + 14.0f * static_cast<float>(row), 5, 4));
  return cut(towers, unite(windows));
}

Sdf snowflake() {
  std::vector<Sdf> arms;
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 3;
    const float dx = std::cos(a) * 48, dy = std::sin(a) * 48;
    arms.push_back(segment(64 - dx, 64 - dy, 64 + dx, 64 + dy, 5));
    for (float side : {-1.0f, 1.0f}) {
      // Two small branches near each end.
      const float ex = 64 + side * std::cos(a) * 32, ey = 64 + side * std::sin(a) * 32;
      for (float turn : {-0.7f, 0.7f}) {
        const float b = a + (side > 0 ? 0 : std::numbers::pi_v<float>)+turn;
        arms.push_back(segment(ex, ey, ex + std::cos(b) * 14, ey + std::sin(b) * 14, 3.5f));
      }
    }
  }
  return unite(arms);
}

std::map<std::string, Icon, std::less<>> icons() {
  std::map<std::string, Icon, std::less<>> out;
  out["icon_pause"] = {{unite({box(46, 64, 11, 36, 5), box(82, 64, 11, 36, 5)}), kWhite}};
  // A trumpet horn, mouthpiece to the left, its bell sounding to the right.
  out["icon_horn"] = {
      {unite({circle(16, 64, 8), segment(16, 64, 46, 64, 5),
              polygon({{42, 57}, {84, 36}, {84, 92}, {42, 71}}, 2), box(88, 64, 6, 34, 5),
              clip(unite({ring(circle(80, 64, 34), 3.5f), ring(circle(80, 64, 46), 3.5f)}), rightOf(100))}),
       kWhite}};
  out["icon_sound_on"] = {
      {unite(
           {speaker(), clip(unite({ring(circle(72, 64, 22), 4), ring(circle(72, 64, 38), 4)}), rightOf(80))}),
       kWhite}};
  out["icon_sound_off"] = {
      {unite({speaker(), segment(84, 50, 110, 78, 5), segment(84, 78, 110, 50, 5)}), kWhite}};
  out["icon_music_on"] = {{note(), kWhite}};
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
  out["lock"] = out["icon_lock"];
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
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
    spinner.push_back({circle(64 + std::cos(a) * 42, 64 + std::sin(a) * 42, 11),
                       {1, 1, 1, 0.2f + 0.1f * static_cast<float>(i)}});
  }
  out["icon_spinner"] = spinner;
  out["avatar"] = {{unite({circle(64, 44, 23), clip(box(64, 112, 42, 36, 30), above(120))}), kWhite}};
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

SpriteAtlas::SpriteAtlas() : pixels_(static_cast<std::size_t>(kSize) * kSize * 4, 0) {
  int index = 0;
  for (const auto& [name, layers] : icons()) {
    const int column = index % kColumns, row = index / kColumns;
    ++index;
    Cell cell{column, row, {}};
    // Half a texel in from the cell's edges, so filtering never reaches the neighbour.
    const float inset = 0.5f / kSize;
    cell.region = {static_cast<float>(column * kCell) / kSize + inset,
                   static_cast<float>(row * kCell) / kSize + inset,
                   static_cast<float>((column + 1) * kCell) / kSize - inset,
                   static_cast<float>((row + 1) * kCell) / kSize - inset};
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // Transparent texels take the first layer's colour: filtering then blends no dark fringe in.
        Rgba out = layers.front().colour;
        out.a = 0;
        for (const Layer& layer : layers) {
          const float cover = std::clamp(0.5f - layer.shape(px, py), 0.0f, 1.0f) * layer.colour.a;
          if (cover <= 0) continue;
          const float a = cover + out.a * (1 - cover);
          auto mix = [&](float top, float under) { return (top * cover + under * out.a * (1 - cover)) / a; };
          out = {mix(layer.colour.r, out.r), mix(layer.colour.g, out.g), mix(layer.colour.b, out.b), a};
        }
        std::uint8_t* p = &pixels_[(static_cast<std::size_t>(row * kCell + y) * kSize +
                                    static_cast<std::size_t>(column * kCell + x)) *
                                   4];
        p[0] = static_cast<std::uint8_t>(std::lround(out.r * 255));
        p[1] = static_cast<std::uint8_t>(std::lround(out.g * 255));
        p[2] = static_cast<std::uint8_t>(std::lround(out.b * 255));
        p[3] = static_cast<std::uint8_t>(std::lround(out.a * 255));
      }
    }
    cells_.emplace(name, cell);
  }
}

const SpriteAtlas::Cell* SpriteAtlas::cellOf(std::string_view sprite) const {
  if (auto it = cells_.find(sprite); it != cells_.end()) return &it->second;
  // Every driver picture is the one figure, tinted by its element.
  if (sprite.starts_with("avatar")) {
    if (auto it = cells_.find("avatar"); it != cells_.end()) return &it->second;
  }
  return nullptr;
}

const SpriteAtlas::Region* SpriteAtlas::find(std::string_view sprite) const {
  const Cell* cell = cellOf(sprite);
  return cell ? &cell->region : nullptr;
}

std::uint32_t SpriteAtlas::texel(std::string_view sprite, int x, int y) const {
  const Cell* cell = cellOf(sprite);
  if (!cell || x < 0 || y < 0 || x >= kCell || y >= kCell) return 0;
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(cell->row * kCell + y) * kSize +
                                    static_cast<std::size_t>(cell->column * kCell + x)) *
                                   4];
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace window
