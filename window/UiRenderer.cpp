/*
 * Draws the placed UI elements as one batch of coloured triangles. draw walks the elements in
 * order, and rect and text append to the shared vertices_, which is uploaded and drawn in a single
 * call at the end. Plain rectangles sample a solid spot in the font atlas, so they and the glyphs
 * need no change of shader or texture between them. There is no depth test: later elements cover
 * earlier ones, so the order of the list is the stacking order. init must have succeeded before
 * anything is drawn.
 */
#include "window/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace window {

namespace {

// Takes pixels with y down from the top left and turns them into clip space with y up: on an 800 x
// 600 screen, (200, 150) becomes (-0.5, 0.5).
const char* kVertex = R"(#version 300 es
uniform vec2 uScreen;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The atlas holds distance fields: 0.5 is the glyph's edge; the solid spot reads 1 everywhere.
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float d = texture(uAtlas, vUv).r;
  float w = clamp(fwidth(d) * 0.75, 0.01, 0.25);
  float ink = smoothstep(0.5 - w, 0.5 + w, d);
  fragColor = vec4(vColor.rgb, vColor.a * ink);
}
)";

// The weights add up to 1, so a grey keeps its value and white gives 1.
float luminance(const engine::Color& c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Words of a text laid into lines no wider than `width`; a text's own line breaks are kept.
std::vector<std::string> wrap(const FontAtlas& font, const std::string& text, float px, float width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Up to and including the text's size, so a text that ends in a line break gets its last, empty
  // line: "A\n" gives "A" and "". An empty text gives one empty line.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph(text.data() + start, end - start);
    std::string current;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      const std::size_t space = std::min(paragraph.find(' ', i), paragraph.size());
      const std::string word(paragraph.substr(i, space - i));
      const std::string candidate = current.empty() ? word : current + " " + word;
      // A word wider than the line is not broken: with nothing before it, it is taken as it is and
      // overflows, which the caller sees from the measured width.
      if (!current.empty() && font.width(candidate, px) > width) {
        lines.push_back(current);
        current = word;
      } else {
        current = candidate;
      }
      i = space + 1;
    }
    // Pushed even when empty, so blank lines keep their height.
    lines.push_back(current);
    start = end + 1;
  }
  return lines;
}

}  // namespace

UiRenderer::~UiRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::init(std::string& problem) {
  if (!program_.build(kVertex, kFragment, problem)) return false;
  if (!font_.load(BUSGAME_UI_FONT, problem)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  // The vertex array remembers the buffer and layout set while it is bound, so draw only has to
  // bind it again. Locations 0, 1 and 2 match those in the vertex shader.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);
  return true;
}

void UiRenderer::rect(const ScreenRect& r, const engine::Color& c) {
  if (c.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
  // All four corners share one point of the atlas, where the distance reads 1, so the fragment
  // shader gives full ink across the rectangle.
  const float u = font_.solidU(), v = font_.solidV();
  const Vertex a{r.x, r.y, u, v, c.r, c.g, c.b, c.a}, b{r.x + r.width, r.y, u, v, c.r, c.g, c.b, c.a},
      d{r.x + r.width, r.y + r.height, u, v, c.r, c.g, c.b, c.a},
      e{r.x, r.y + r.height, u, v, c.r, c.g, c.b, c.a};
  // Two triangles from the corners a top left, b top right, d bottom right and e bottom left.
  vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

void UiRenderer::text(const std::string& text, float px, const ScreenRect& box, const engine::Color& c) {
  if (text.empty() || c.a <= 0.0f || px < 1.0f) return;
  // Shrink until the lines fit the box: a long label gets smaller rather than spilling out.
  std::vector<std::string> lines;
  // Each try wraps again, as smaller letters may need fewer lines: 40 pixels go to 34, then 28.9.
  // It ends after eight tries or once the size is below 8, so a very long text can still spill
  // over. The height may exceed the box by 5%.
  for (int attempt = 0; attempt < 8; ++attempt) {
    lines = wrap(font_, text, px, box.width);
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, font_.width(l, px));
    const float tall = font_.lineHeight(px) * static_cast<float>(lines.size());
    if ((widest <= box.width && tall <= box.height * 1.05f) || px < 8.0f) break;
    px *= 0.85f;
  }
  const float lineHeight = font_.lineHeight(px);
  // Centres the block of lines, then goes down to the first baseline: two lines of 20 in a box 60
  // high start 10 below its top, plus the ascent.
  float baseline =
      box.y + (box.height - lineHeight * static_cast<float>(lines.size())) / 2 + font_.ascent(px);
  std::vector<GlyphQuad> quads;
  for (const auto& l : lines) {
    const float x = box.x + (box.width - font_.width(l, px)) / 2;
    quads.clear();
    // Glyphs start on whole pixels to stay crisp. The running baseline itself is not rounded, so
    // rounding errors do not add up over many lines.
    font_.line(l, px, std::round(x), std::round(baseline), quads);
    for (const GlyphQuad& q : quads) {
      const Vertex a{q.x0, q.y0, q.u0, q.v0, c.r, c.g, c.b, c.a},
          b{q.x1, q.y0, q.u1, q.v0, c.r, c.g, c.b, c.a}, d{q.x1, q.y1, q.u1, q.v1, c.r, c.g, c.b, c.a},
          e{q.x0, q.y1, q.u0, q.v1, c.r, c.g, c.b, c.a};
      vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    }
    baseline += lineHeight;
  }
}

void UiRenderer::draw(const std::vector<PlacedUi>& placed, float scale, int width, int height) {
  // The batch is built afresh on each call; nothing carries over from the last frame.
  vertices_.clear();
  for (const PlacedUi& p : placed) {
    const engine::UiElement& ui = *p.ui;
    engine::Color color = ui.color;
    switch (ui.kind) {
      case engine::UiKind::Panel:
        rect(p.rect, color);
        break;
      case engine::UiKind::Image: {
        ScreenRect filled = p.rect;
        // The picture fills from the left like a bar: at 0.25 a width of 200 draws 50, and at 0
        // rect drops it.
        filled.width *= ui.fillAmount();
        rect(filled, color);
        break;
      }
      case engine::UiKind::Button: {
        if (!ui.interactable) {
          // A disabled button loses its hue and contrast: black becomes 0.15 and white 0.85, so it
          // stays apart from both, and it turns more see-through.
          const float grey = luminance(color);
          color = {grey * 0.7f + 0.15f, grey * 0.7f + 0.15f, grey * 0.7f + 0.15f, color.a * 0.7f};
        }
        rect(p.rect, color);
        // A darker lip along the bottom: it reads as something to press.
        const float lip = std::max(2.0f, 6.0f * scale);
        rect({p.rect.x, p.rect.y + p.rect.height - lip, p.rect.width, lip},
             {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, color.a});
        break;
      }
      case engine::UiKind::Text:
        text(ui.text, static_cast<float>(ui.fontSize) * scale, p.rect, color);
        // A text element's colour is its ink, so it skips the label step below, which would draw
        // the words a second time.
        continue;
    }
    // The label's ink is judged by the colour as drawn, after any greying: a disabled white button
    // has 0.85 and gets dark letters, a disabled black one 0.15 and gets white.
    if (!ui.text.empty()) {
      // A label on a coloured rectangle: dark or light, whichever stands out. A panel's label is its
      // caption along the top, clear of the buttons its children put in the middle; a button's or an
      // image's sits in the middle.
      const engine::Color label =
          luminance(color) > 0.6f ? engine::Color{0.08f, 0.08f, 0.1f, 1} : engine::Color{1, 1, 1, 1};
      ScreenRect box = p.rect;
      // text centres in the box it is given, so a panel 300 high has its caption centred in the
      // top 100.
      if (ui.kind == engine::UiKind::Panel) box.height = p.rect.height / 3;
      text(ui.text, static_cast<float>(ui.fontSize) * scale, box, label);
    }
  }
  if (vertices_.empty()) return;
  // The state set here is not put back: depth test and culling stay off and blending on, so
  // whatever draws next must set what it needs.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has factors of its own so that a see-through element does not thin what lies below: 0.5
  // over 1 gives 0.5 + 0.5 = 1, where the colour's factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_.id());
  glUniform2f(program_.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(program_.uniform("uAtlas"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, font_.texture());
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Replaces the buffer's whole storage, so it grows with the batch and need not wait for a draw
  // still using the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
}

}  // namespace window
