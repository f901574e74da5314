#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace window {

// A glyph's quad on the screen and in the atlas.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

// The UI font as one texture of signed distance fields (stb_truetype), baked once: text of any size
// is drawn from it sharply. Holds Latin-1; other characters are left out of the line.
class FontAtlas {
 public:
  FontAtlas() = default;
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Reads the font file and uploads the atlas; false with `problem` set.
  bool load(const std::string& fontFile, std::string& problem);
  GLuint texture() const { return texture_; }
  // A spot of the atlas that is solid ink everywhere: plain rectangles are drawn from it, so the whole
  // UI draws with one texture.
  float solidU() const { return 1.0f / kSize; }
  float solidV() const { return 1.0f / kSize; }

  float width(std::string_view utf8, float px) const;
  float ascent(float px) const { return ascent_ * px; }
  float lineHeight(float px) const { return (ascent_ - descent_ + lineGap_) * px; }
  // Appends the line's glyphs, starting at `x` on the baseline `baseline` (pixels, y down).
  void line(std::string_view utf8, float px, float x, float baseline, std::vector<GlyphQuad>& out) const;

  static constexpr int kSize = 1024;

 private:
  struct Glyph {
    float u0, v0, u1, v1;
    float xoff, yoff, w, h;  // in units of the font size
    float advance;
  };
  const Glyph* glyph(std::uint32_t codepoint) const;

  std::map<std::uint32_t, Glyph> glyphs_;
  // Font metrics in units of the font size (the em's pixel height).
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0.0f;
  GLuint texture_ = 0;
};

// The next code point of a UTF-8 text, moving `i` past it; a broken sequence reads as one '?'.
std::uint32_t nextCodepoint(std::string_view text, std::size_t& i);

}  // namespace window
