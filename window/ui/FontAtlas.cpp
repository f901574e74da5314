/*
 * Bakes a font's glyphs below code point 256 into one single-channel distance-field texture and
 * lays out UTF-8 text as textured quads from it. load() comes first, with a GL context current,
 * since it fills both the texture and the glyph table that measuring and layout read. Metrics are
 * kept as fractions of the baking size, so multiplying by a text's pixel size gives its measures.
 * Text is decoded one code point at a time, and one without a glyph adds neither width nor quad.
 */
#include "window/ui/FontAtlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/ParallelFor.h"

namespace window {

namespace {

// Glyphs are baked at this pixel size with this much room around them for the distance field.
constexpr float kBakePx = 40.0f;
constexpr int kPadding = 5;
constexpr unsigned char kOnEdge = 128;

}  // namespace

// Needs i < text.size(). At least one byte is consumed on each call, so loops over a text end even
// when its bytes are malformed.
std::uint32_t nextCodepoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i++);
  if (first < 0x80) return first;
  int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : -1;
  if (more < 0) return '?';
  // The mask keeps the lead byte's payload bits. For 0xC3 0xA9, more is 1 and the mask 0x1F,
  // giving 3; then (3 << 6) | 0x29 is 233.
  std::uint32_t cp = first & (0x3Fu >> more);
  for (; more > 0; --more) {
    // A broken sequence leaves i on the byte that broke it, so that byte is decoded next as a
    // start of its own.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (byte(i++) & 0x3Fu);
  }
  return cp;
}

FontAtlas::~FontAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

bool FontAtlas::load(const std::string& fontFile, std::string& problem) {
  std::ifstream in(fontFile, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo font;
  if (data.empty() || !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    problem = "cannot read the UI font " + fontFile;
    return false;
  }
  const float scale = stbtt_ScaleForPixelHeight(&font, kBakePx);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
  ascent_ = static_cast<float>(ascent) * scale / kBakePx;
  descent_ = static_cast<float>(descent) * scale / kBakePx;
  lineGap_ = static_cast<float>(lineGap) * scale / kBakePx;

  std::vector<unsigned char> pixels(static_cast<std::size_t>(kSize) * kSize, 0);
  // The solid spot in the corner.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      pixels[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] = 255;
  // Each glyph's distance field is the slow part and stands alone, so they are made side by side;
  // then laid into the atlas in code point order, as one after another would.
  struct Baked {
    std::uint32_t cp = 0;
    int index = 0;
    unsigned char* sdf = nullptr;
    int w = 0, h = 0, xoff = 0, yoff = 0;
  };
  std::vector<Baked> baked;
  for (std::uint32_t cp = 32; cp < 256; ++cp) {
    if (cp >= 127 && cp < 160) continue;
    const int index = stbtt_FindGlyphIndex(&font, static_cast<int>(cp));
    // Index 0 is the font's missing-glyph box. Space is kept regardless, because text needs its
    // advance.
    if (index == 0 && cp != 32) continue;
    baked.push_back({cp, index});
  }
  // 128 / 5 is 25.6 levels per pixel, so the field falls from 128 on the outline to 0 five pixels
  // outside, where the padding ends.
  const float pixelDistScale = static_cast<float>(kOnEdge) / static_cast<float>(kPadding);
  // Each job writes only its own element and the vector is not resized meanwhile, so no lock is
  // needed.
  base::parallelFor(baked.size(), [&](std::size_t i) {
    Baked& b = baked[i];
    // A copy each: the reader's cursors into the font live in it.
    stbtt_fontinfo own = font;
    b.sdf = stbtt_GetGlyphSDF(&own, scale, b.index, kPadding, kOnEdge, pixelDistScale, &b.w, &b.h, &b.xoff,
                              &b.yoff);
  });
  // Starting at 4 with a row height of 4 keeps the first glyphs right of the solid spot and later
  // rows below it.
  int penX = 4, penY = 0, rowHeight = 4;
  bool full = false;
  for (Baked& b : baked) {
    if (full) {
      stbtt_FreeSDF(b.sdf, nullptr);
      continue;
    }
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font, b.index, &advance, &bearing);
    Glyph g{};
    g.advance = static_cast<float>(advance) * scale / kBakePx;
    const int w = b.w, h = b.h;
    // A glyph without an outline, such as space, has no bitmap; it skips packing but still gets
    // its advance stored.
    if (unsigned char* sdf = b.sdf) {
      if (penX + w + 1 > kSize) {
        penX = 0;
        penY += rowHeight + 1;
        rowHeight = 0;
      }
      if (penY + h > kSize) {
        stbtt_FreeSDF(sdf, nullptr);
        full = true;
        continue;
      }
      for (int y = 0; y < h; ++y) {
        std::copy_n(sdf + static_cast<std::ptrdiff_t>(y) * w, w,
                    pixels.begin() + static_cast<std::ptrdiff_t>(penY + y) * kSize + penX);
      }
      stbtt_FreeSDF(sdf, nullptr);
      const float inv = 1.0f / static_cast<float>(kSize);
      g.u0 = static_cast<float>(penX) * inv;
      g.v0 = static_cast<float>(penY) * inv;
      g.u1 = static_cast<float>(penX + w) * inv;
      g.v1 = static_cast<float>(penY + h) * inv;
      g.xoff = static_cast<float>(b.xoff) / kBakePx;
      g.yoff = static_cast<float>(b.yoff) / kBakePx;
      g.w = static_cast<float>(w) / kBakePx;
      g.h = static_cast<float>(h) / kBakePx;
      // The spare texel keeps linear filtering from blending in the neighbouring glyph.
      penX += w + 1;
      rowHeight = std::max(rowHeight, h);
    }
    glyphs_[b.cp] = g;
  }

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

const FontAtlas::Glyph* FontAtlas::glyph(std::uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  return it == glyphs_.end() ? nullptr : &it->second;
}

float FontAtlas::width(std::string_view utf8, float px) const {
  float w = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    if (const Glyph* g = glyph(nextCodepoint(utf8, i))) w += g->advance * px;
  }
  return w;
}

void FontAtlas::line(std::string_view utf8, float px, float x, float baseline,
                     std::vector<GlyphQuad>& out) const {
  for (std::size_t i = 0; i < utf8.size();) {
    const Glyph* g = glyph(nextCodepoint(utf8, i));
    if (!g) continue;
    if (g->w > 0) {
      // The offsets include the field's padding, so a quad reaches 5 / 40 of px beyond the ink on
      // each side and may overlap its neighbours.
      const float x0 = x + g->xoff * px, y0 = baseline + g->yoff * px;
      out.push_back({x0, y0, x0 + g->w * px, y0 + g->h * px, g->u0, g->v0, g->u1, g->v1});
    }
    x += g->advance * px;
  }
}

}  // namespace window
