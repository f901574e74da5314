#include "window/rendering/TextureBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace window {

namespace {

struct Texel {
  float r, g, b, tint;
};

std::uint32_t hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float random01(int x, int y, std::uint32_t seed) {
  return static_cast<float>(hash(x, y, seed) & 0xffffu) / 65535.0f;
}

// Value noise that wraps every `period` cells, so a texture tiles without a seam.
float noise(float x, float y, int period, std::uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int i, int j) {
    return random01(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Octaves of noise over a square texture of `size`, coordinates 0..1.
float fractal(float u, float v, int cells, std::uint32_t seed, int octaves = 3) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int o = 0; o < octaves; ++o) {
    const int period = cells << o;
    sum +=
        noise(u * static_cast<float>(period), v * static_cast<float>(period), period, seed + o) * amplitude;
    weight += amplitude;
    amplitude *= 0.5f;
  }
  return sum / weight;
}

void fill(TextureData& out, int width, int height,
          const std::function<Texel(float, float, int, int)>& texel) {
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
      const Texel t = texel(u, v, x, y);
      std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)) *
                                  4];
      for (float c : {t.r, t.g, t.b, t.tint})
        *p++ = static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
}

Texel grey(float value) {
  return {value, value, value, 1};
}

// Whether v (0 at the bottom of a side) lies on the stripe of `pattern`.
bool onStripe(engine::StripePattern pattern, float v) {
  switch (pattern) {
    case engine::StripePattern::Band:
      return v > 0.40f && v < 0.47f;
    case engine::StripePattern::Twin:
      return (v > 0.36f && v < 0.39f) || (v > 0.44f && v < 0.47f);
    case engine::StripePattern::Skirt:
      return v < 0.47f;
    case engine::StripePattern::None:
      break;
  }
  return false;
}

// v runs up the face: 0 at the bottom of a side. Without a paint the object's colour tints the body.
void livery(TextureData& out, Texel stripe, engine::StripePattern pattern, const engine::Color* paint) {
  out.fit = true;
  const auto body = [paint](float shade) {
    return paint ? Texel{paint->r * shade, paint->g * shade, paint->b * shade, 0} : grey(shade);
  };
  fill(out, 256, 128, [=](float u, float v, int, int) -> Texel {
    if (v < 0.1f) return {0.16f, 0.16f, 0.18f, 0};
    if (onStripe(pattern, v)) return stripe;
    if (v > 0.53f && v < 0.87f) {
      const float cell = std::fmod(u * 7.0f, 1.0f);
      if (cell < 0.06f || cell > 0.94f) return body(0.92f);
      // Glass: dark with a sky reflection toward the top.
      const float sky = (v - 0.53f) / 0.34f;
      return {0.16f + 0.25f * sky, 0.22f + 0.3f * sky, 0.30f + 0.35f * sky, 0};
    }
    return body(0.95f);
  });
}

void flag(TextureData& out, int which) {
  out.fit = true;
  static const std::array<Texel, 3> kPlain = {
      {{0.85f, 0.12f, 0.12f, 0}, {0.12f, 0.3f, 0.85f, 0}, {0.1f, 0.6f, 0.2f, 0}}};
  fill(out, 64, 48, [which](float u, float v, int x, int y) -> Texel {
    switch (which) {
      case 0:
      case 1:
      case 2: {
        const bool band = v > 0.4f && v < 0.6f;
        return band ? Texel{0.97f, 0.97f, 0.97f, 0} : kPlain[static_cast<std::size_t>(which)];
      }
      case 3:
        return ((x / 8 + y / 8) % 2) ? Texel{0.05f, 0.05f, 0.05f, 0} : Texel{0.97f, 0.97f, 0.97f, 0};
      case 4: {
        // A five-pointed star on blue: inside when the radius is under the star's outline at that angle.
        const float dx = (u - 0.5f) * 1.33f, dy = v - 0.5f;
        const float r = std::hypot(dx, dy), a = std::atan2(dx, dy);
        const float spike = std::fabs(std::fmod(a * 5.0f / (2.0f * 3.14159265f) + 10.5f, 1.0f) - 0.5f) * 2.0f;
        const bool star = r < 0.14f + 0.2f * spike;
        return star ? Texel{1.0f, 0.85f, 0.1f, 0} : Texel{0.1f, 0.2f, 0.6f, 0};
      }
      default:
        return (y / 6) % 2 ? Texel{0.97f, 0.97f, 0.97f, 0} : Texel{0.85f, 0.15f, 0.15f, 0};
    }
  });
}

}  // namespace

std::optional<long long> liveryIndex(std::string_view name) {
  constexpr std::string_view kPrefix = "bus", kSuffix = "_gate";
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix))
    return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // One spelling per bus: no sign, no leading zero, few enough digits to stay a bus's index.
  if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0') ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  long long index = 0;
  for (const char c : digits) index = index * 10 + (c - '0');
  return index;
}

bool buildTexture(std::string_view name, TextureData& out, const engine::BusTable& buses) {
  out = TextureData{};
  const std::string n(name);
  if (n == "grass") {
    out.repeat = 6;
    fill(out, 128, 128, [](float u, float v, int x, int y) {
      const float f = fractal(u, v, 4, 11);
      const float blade = random01(x, y, 3) * 0.18f;
      return grey(0.72f + f * 0.35f + blade);
    });
  } else if (n == "snow") {
    out.repeat = 8;
    fill(out, 128, 128, [](float u, float v, int x, int y) {
      const float f = fractal(u, v, 4, 21);
      const float sparkle = random01(x, y, 5) > 0.985f ? 0.1f : 0.0f;
      return grey(0.86f + f * 0.12f + sparkle);
    });
  } else if (n == "asphalt") {
    out.repeat = 4;
    fill(out, 128, 128, [](float u, float v, int x, int y) {
      return grey(0.8f + fractal(u, v, 8, 31, 2) * 0.2f + (random01(x, y, 7) - 0.5f) * 0.16f);
    });
  } else if (n == "ground") {
    // The terrain's grain under its own shade: faint, so that the shade reads from afar.
    out.repeat = 20;
    fill(out, 128, 128, [](float u, float v, int x, int y) {
      return grey(0.84f + fractal(u, v, 6, 131, 4) * 0.14f + (random01(x, y, 13) - 0.5f) * 0.06f);
    });
  } else if (n.starts_with("road_")) {
    // Across the road from its left kerb (u 0) to its right (u 1), kRoadRepeat metres along (v).
    out.repeat = 9;
    const std::string surface = n.substr(5);
    if (surface != "asphalt" && surface != "gravel" && surface != "dirt" && surface != "snow") return false;
    fill(out, 128, 64, [surface](float u, float v, int x, int y) -> Texel {
      const float grain = fractal(u, v, 8, 141, 2), speck = random01(x, y, 17);
      // The outermost texels are the shoulder's: a road's mesh may carry a strip of it past each kerb,
      // all of it drawn with them.
      if (x == 0 || x == 127) {
        const float s = 0.92f + grain * 0.1f;
        if (surface == "snow") return {0.95f * s, 0.96f * s, 0.99f * s, 0};
        if (surface == "dirt") return {0.5f * s, 0.42f * s, 0.3f * s, 0};
        return {0.6f * s, 0.57f * s, 0.5f * s, 0};
      }
      // Where the wheels run: a band each side of the middle.
      const float wheels = std::max(1.0f - std::fabs(u - 0.3f) / 0.07f, 1.0f - std::fabs(u - 0.7f) / 0.07f);
      const float track = std::clamp(wheels, 0.0f, 1.0f);
      if (surface == "asphalt") {
        const bool edge = (u > 0.03f && u < 0.055f) || (u > 0.945f && u < 0.97f);
        const bool dash = u > 0.49f && u < 0.51f && v < 3.0f / 9.0f;
        if (edge || dash) return {0.95f, 0.95f, 0.92f, 0};
        const float shade = 0.33f + grain * 0.07f + (speck - 0.5f) * 0.06f - track * 0.03f;
        return {shade, shade, shade * 1.03f, 0};
      }
      if (surface == "gravel") {
        const float stones = speck > 0.8f ? 0.1f : (speck < 0.15f ? -0.08f : 0.0f);
        const float shade = 0.9f + grain * 0.12f + stones - track * 0.1f;
        return {0.74f * shade, 0.64f * shade, 0.5f * shade, 0};
      }
      if (surface == "dirt") {
        // Two ruts worn dark and a strip of grass between them.
        const float middle = std::clamp(1.0f - std::fabs(u - 0.5f) / 0.06f, 0.0f, 1.0f);
        const float shade = 0.88f + grain * 0.2f + (speck - 0.5f) * 0.1f - track * 0.22f;
        const Texel earth{0.55f * shade, 0.42f * shade, 0.28f * shade, 0};
        const float grass = middle * (0.6f + grain * 0.4f);
        return {earth.r + (0.38f - earth.r) * grass, earth.g + (0.52f - earth.g) * grass,
                earth.b + (0.22f - earth.b) * grass, 0};
      }
      // Packed snow, pressed by the traffic into a greyer, bluer crust than the fresh snow beside it
      // (so that the road reads against the white land and its white banks), the tyres' tracks worn
      // darker still into it, and a few bright crumbs of loose snow.
      const float shade =
          0.9f + grain * 0.12f + (speck - 0.5f) * 0.06f + (speck > 0.97f ? 0.12f : 0.0f) - track * 0.24f;
      return {0.62f * shade, 0.65f * shade, 0.72f * shade, 0};
    });
  } else if (n == "mud") {
    out.repeat = 5;
    fill(out, 128, 128, [](float u, float v, int, int) {
      const float f = fractal(u, v, 4, 41);
      // Puddles of wet, darker mud in drier, lighter ground, and ruts along the road.
      const float wet = f > 0.55f ? 0.7f : 1.0f;
      const float rut = 0.9f + 0.1f * std::cos(u * 6.2831853f * 2.0f);
      return grey((0.75f + f * 0.4f) * wet * rut);
    });
  } else if (n == "water") {
    out.repeat = 6;
    fill(out, 128, 128, [](float u, float v, int, int) {
      const float ripple = std::sin((u * 3 + fractal(u, v, 4, 51) * 2) * 6.2831853f * 2) * 0.5f + 0.5f;
      const float glint = ripple > 0.93f ? 0.35f : 0.0f;
      return grey(0.8f + ripple * 0.2f + glint);
    });
  } else if (n == "planks") {
    out.repeat = 2;
    fill(out, 128, 128, [](float u, float v, int, int) {
      // Boards run across the road (along u): a dark seam between boards, grain along each.
      const int board = static_cast<int>(v * 8.0f);
      const float inBoard = v * 8.0f - static_cast<float>(board);
      const float seam = inBoard < 0.08f ? 0.45f : 1.0f;
      const float grain = 0.85f + 0.15f * std::sin(u * 40.0f + noise(u * 8, v * 8, 8, 61 + board) * 6);
      const float shade = 0.85f + random01(board, 0, 62) * 0.25f;
      return grey(seam * grain * shade);
    });
  } else if (n == "bark") {
    out.repeat = 1.5f;
    fill(out, 64, 64,
         [](float u, float v, int, int) { return grey(0.6f + noise(u * 16, v * 4, 16, 71) * 0.5f); });
  } else if (n == "leaves") {
    out.repeat = 2;
    fill(out, 64, 64, [](float u, float v, int x, int y) {
      return grey(0.7f + fractal(u, v, 8, 81, 2) * 0.35f + (random01(x, y, 8) - 0.5f) * 0.2f);
    });
  } else if (n == "rock") {
    out.repeat = 3;
    fill(out, 64, 64, [](float u, float v, int, int) { return grey(0.65f + fractal(u, v, 4, 91) * 0.5f); });
  } else if (n == "concrete") {
    out.repeat = 3;
    fill(out, 64, 64, [](float u, float v, int x, int y) {
      const float joint = (x % 32 == 0 || y % 32 == 0) ? 0.8f : 1.0f;
      return grey((0.85f + fractal(u, v, 4, 101, 2) * 0.15f) * joint);
    });
  } else if (n == "facade") {
    // Storeys of 3 m with two windows to each 4 m of wall.
    out.repeat = 6;
    fill(out, 64, 64, [](float u, float v, int, int) -> Texel {
      const float fu = std::fmod(u * 3.0f, 1.0f), fv = std::fmod(v * 2.0f, 1.0f);
      if (fu > 0.2f && fu < 0.8f && fv > 0.3f && fv < 0.8f) return {0.28f, 0.36f, 0.45f, 0};
      return grey(0.95f);
    });
  } else if (n == "glass") {
    out.fit = true;
    fill(out, 32, 32, [](float u, float v, int, int) -> Texel {
      const bool frame = u < 0.05f || u > 0.95f || v < 0.05f || v > 0.95f;
      return frame ? grey(0.6f) : Texel{0.55f + v * 0.2f, 0.7f + v * 0.15f, 0.8f, 0};
    });
  } else if (n == "tyre") {
    // Seen on a wheel's flat side: rubber round a light hub with five spokes, so a turning wheel shows.
    out.fit = true;
    fill(out, 64, 64, [](float u, float v, int, int) -> Texel {
      const float dx = u - 0.5f, dy = v - 0.5f, r = std::hypot(dx, dy) * 2.0f;
      if (r > 0.62f) return {0.1f, 0.1f, 0.11f, 0};
      const float a = std::atan2(dy, dx);
      const bool spoke = std::cos(a * 5.0f) > 0.6f || r < 0.2f;
      return spoke || r > 0.54f ? grey(0.85f) : Texel{0.25f, 0.25f, 0.27f, 0};
    });
  } else if (n == "rim") {
    // A wheel's rim seen from the side: five spokes in the rim's colour round a hub, dark between.
    out.fit = true;
    fill(out, 64, 64, [](float u, float v, int, int) -> Texel {
      const float dx = u - 0.5f, dy = v - 0.5f, r = std::hypot(dx, dy) * 2.0f;
      const bool spoke = std::cos(std::atan2(dy, dx) * 5.0f) > 0.55f;
      if (r < 0.28f || r > 0.86f || spoke) return {1, 1, 1, 1};
      return {0.12f, 0.12f, 0.13f, 0};
    });
  } else if (n == "floor") {
    out.repeat = 4;
    fill(out, 64, 64, [](float u, float v, int x, int y) {
      const bool check = ((x / 32) + (y / 32)) % 2 != 0;
      return grey((check ? 0.82f : 1.0f) * (0.92f + fractal(u, v, 4, 111, 2) * 0.08f));
    });
  } else if (n == "wall") {
    out.repeat = 4;
    fill(out, 64, 64, [](float, float v, int, int y) {
      const float panel = y % 16 == 0 ? 0.8f : 1.0f;
      return grey(panel * (v < 0.1f ? 0.7f : 1.0f));
    });
  } else if (n == "livery") {
    livery(out, {0.97f, 0.97f, 0.97f, 0}, engine::StripePattern::Band, nullptr);
  } else if (const auto bus = liveryIndex(n)) {
    const engine::BusInfo* info = buses.find(*bus);
    if (!info) return false;
    const engine::Livery& l = info->livery;
    livery(out, {l.stripe.r, l.stripe.g, l.stripe.b, 0}, l.pattern, &l.paint);
  } else if (n.size() == 6 && n.compare(0, 5, "flag_") == 0 && n[5] >= '0' && n[5] <= '5') {
    flag(out, n[5] - '0');
  } else {
    return false;
  }
  return true;
}

}  // namespace window
