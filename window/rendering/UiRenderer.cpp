#include "window/rendering/UiRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string_view>

#include "engine/SceneObject.h"
#include "window/rendering/MipChain.h"
#include "window/rendering/Thumbnails.h"

namespace window {

namespace {

const char* kVertex = R"(#version 300 es
uniform vec2 uScreen;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in float aMode;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vShape;
flat out float vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  vMode = aMode;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Text: the font atlas holds distance fields, 0.5 at the glyph's edge. Sprites: straight RGBA, tinted.
// Shapes: a rounded rectangle's own distance, so edges are smooth without multisampling.
const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uFont;
uniform sampler2D uSprites;
uniform sampler2D uPicture;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vShape;
flat in float vMode;
out vec4 fragColor;
void main() {
  if (vMode < 0.5) {
    float d = texture(uFont, vUv).r;
    float w = clamp(fwidth(d) * 0.75, 0.01, 0.25);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
  } else if (vMode < 1.5) {
    vec4 t = texture(uSprites, vUv);
    fragColor = vec4(t.rgb * vColor.rgb, t.a * vColor.a);
  } else if (vMode < 2.5) {
    vec2 q = abs(vLocal) - vShape.xy + vShape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    if (vShape.w > 0.0) d = abs(d + vShape.w * 0.5) - vShape.w * 0.5;
    fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d, 0.0, 1.0));
  } else if (vMode < 3.5) {
    // Rendered on a cleared, see-through background: its colours come premultiplied.
    vec4 t = texture(uPicture, vUv);
    fragColor = vec4(t.rgb / max(t.a, 0.004), t.a * vColor.a);
  } else {
    fragColor = vec4(texture(uPicture, vUv).rgb, vColor.a);
  }
}
)";

using engine::Color;

float luminance(const Color& c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}
Color times(const Color& c, float k, float alpha = 1) {
  return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a * alpha};
}
// Towards white by `k` (0..1): a highlight that also shows on a dark colour.
Color lighter(const Color& c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
// From `a` towards `b` by `k` (0..1), alpha included.
Color mix(const Color& a, const Color& b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}
// What shows the way: the road to drive on a minimap and the place it leads to.
const Color kGuide{1.0f, 0.76f, 0.16f, 1.0f};
// What a selected element is drawn in: its ring, and the tint its face takes.
const Color kSelected{1.0f, 0.84f, 0.29f, 1.0f};
Color withAlpha(Color c, float a) {
  c.a = a;
  return c;
}
Color labelOn(const Color& c) {
  return luminance(c) > 0.6f ? Color{0.08f, 0.08f, 0.1f, 1} : Color{1, 1, 1, 1};
}
ScreenRect inset(const ScreenRect& r, float by) {
  return {r.x + by, r.y + by, std::max(r.width - 2 * by, 0.0f), std::max(r.height - 2 * by, 0.0f)};
}
bool fillsScreen(const ScreenRect& r, int width, int height) {
  return r.width >= 0.98f * static_cast<float>(width) && r.height >= 0.98f * static_cast<float>(height);
}

// Words of a text laid into lines no wider than `width`; a text's own line breaks are kept.
std::vector<std::string> wrap(const FontAtlas& font, const std::string& text, float px, float width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph(text.data() + start, end - start);
    std::string current;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      const std::size_t space = std::min(paragraph.find(' ', i), paragraph.size());
      const std::string word(paragraph.substr(i, space - i));
      const std::string candidate = current.empty() ? word : current + " " + word;
      if (!current.empty() && font.width(candidate, px) > width) {
        lines.push_back(current);
        current = word;
      } else {
        current = candidate;
      }
      i = space + 1;
    }
    lines.push_back(current);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string plainText(const std::string& text, float& px) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string::npos) {
        const std::string_view tag(text.data() + i + 1, close - i - 1);
        std::string_view body = tag;
        if (body.starts_with('/')) body.remove_prefix(1);
        const std::string_view name = body.substr(0, body.find('='));
        if (name == "size" || name == "b" || name == "i" || name == "color") {
          if (tag.starts_with("size=")) {
            int size = 0;
            const auto [end, ec] = std::from_chars(tag.data() + 5, tag.data() + tag.size(), size);
            if (ec == std::errc() && end == tag.data() + tag.size() && size > 0 && size <= 1000) {
              px = static_cast<float>(size);
            }
          }
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

UiRenderer::~UiRenderer() {
  if (spriteTexture_) glDeleteTextures(1, &spriteTexture_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::init(std::string& problem) {
  if (!program_.build(kVertex, kFragment, problem)) return false;
  if (!font_.load(BUSGAME_UI_FONT, problem)) return false;
  glGenTextures(1, &spriteTexture_);
  glBindTexture(GL_TEXTURE_2D, spriteTexture_);
  uploadMipmapped(SpriteAtlas::kSize, SpriteAtlas::kSize, sprites_.pixels());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  auto attribute = [](GLuint index, GLint count, std::size_t offset) {
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
  };
  attribute(0, 2, offsetof(Vertex, x));
  attribute(1, 2, offsetof(Vertex, u));
  attribute(2, 4, offsetof(Vertex, r));
  attribute(3, 2, offsetof(Vertex, lx));
  attribute(4, 4, offsetof(Vertex, hw));
  attribute(5, 1, offsetof(Vertex, mode));
  glBindVertexArray(0);
  return true;
}

void UiRenderer::shape(const ScreenRect& r, float radius, const Color& top, const Color& bottom,
                       float border) {
  if ((top.a <= 0.0f && bottom.a <= 0.0f) || r.width <= 0.0f || r.height <= 0.0f) return;
  const float hw = r.width / 2, hh = r.height / 2;
  radius = std::clamp(radius, 0.0f, std::min(hw, hh));
  // One pixel beyond the edge, for its smoothing.
  const float x0 = r.x - 1, y0 = r.y - 1, x1 = r.x + r.width + 1, y1 = r.y + r.height + 1;
  const float cx = r.x + hw, cy = r.y + hh;
  auto v = [&](float x, float y, const Color& c) {
    return Vertex{x, y, 0, 0, c.r, c.g, c.b, c.a, x - cx, y - cy, hw, hh, radius, border, 2};
  };
  const Vertex a = v(x0, y0, top), b = v(x1, y0, top), d = v(x1, y1, bottom), e = v(x0, y1, bottom);
  vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

bool UiRenderer::sprite(const std::string& name, const ScreenRect& box, const Color& tint, float degrees) {
  const SpriteAtlas::Region* region = sprites_.find(name);
  if (!region) return false;
  if (tint.a <= 0.0f || box.width <= 0 || box.height <= 0) return true;
  const float side = std::min(box.width, box.height);
  const float cx = box.x + box.width / 2, cy = box.y + box.height / 2, h = side / 2;
  const float turn = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(turn), s = std::sin(turn);
  auto v = [&](float dx, float dy, float u, float vv) {
    return Vertex{cx + dx * c - dy * s,
                  cy + dx * s + dy * c,
                  u,
                  vv,
                  tint.r,
                  tint.g,
                  tint.b,
                  tint.a,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  1};
  };
  const Vertex a = v(-h, -h, region->u0, region->v0), b = v(h, -h, region->u1, region->v0),
               d = v(h, h, region->u1, region->v1), e = v(-h, h, region->u0, region->v1);
  vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
  return true;
}

TextFit UiRenderer::fit(const std::string& raw, float px, const ScreenRect& box, float minPx) const {
  TextFit out;
  // Shrink until the lines fit the box: a long label gets smaller rather than spilling out, down to the
  // smallest size a player can read, where it may spill (the layout report says so).
  float widest = 0, tall = 0;
  for (int attempt = 0;; ++attempt) {
    out.lines = wrap(font_, raw, px, box.width);
    widest = 0;
    for (const auto& l : out.lines) widest = std::max(widest, font_.width(l, px));
    tall = font_.lineHeight(px) * static_cast<float>(out.lines.size());
    out.fits = widest <= box.width && tall <= box.height * 1.05f;
    if (out.fits || attempt >= 8 || px <= minPx) break;
    px = std::max(px * 0.85f, minPx);
  }
  out.px = px;
  out.extent = {box.x + (box.width - widest) / 2, box.y + (box.height - tall) / 2, widest, tall};
  return out;
}

void UiRenderer::text(const UiLabel& label, const Color& c, bool shadow) {
  if (label.text.empty() || c.a <= 0.0f || label.px < 1.0f) return;
  const TextFit laid = fit(label.text, label.px, label.box, minText_);
  const float px = laid.px;
  const ScreenRect& box = label.box;
  const float lineHeight = font_.lineHeight(px);
  // Light text gets a soft dark drop under it: it stays readable over a bright sky or snow.
  const float drop = shadow && luminance(c) > 0.5f ? std::max(1.0f, px * 0.06f) : 0.0f;
  float baseline =
      box.y + (box.height - lineHeight * static_cast<float>(laid.lines.size())) / 2 + font_.ascent(px);
  std::vector<GlyphQuad> quads;
  for (const auto& l : laid.lines) {
    const float x = box.x + (box.width - font_.width(l, px)) / 2;
    quads.clear();
    font_.line(l, px, std::round(x), std::round(baseline), quads);
    auto glyphs = [&](float off, const Color& k) {
      for (const GlyphQuad& q : quads) {
        auto v = [&](float gx, float gy, float u, float vv) {
          return Vertex{gx + off, gy + off, u, vv, k.r, k.g, k.b, k.a, 0, 0, 0, 0, 0, 0, 0};
        };
        const Vertex a = v(q.x0, q.y0, q.u0, q.v0), b = v(q.x1, q.y0, q.u1, q.v0),
                     d = v(q.x1, q.y1, q.u1, q.v1), e = v(q.x0, q.y1, q.u0, q.v1);
        vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
      }
    };
    if (drop > 0) glyphs(drop, {0, 0, 0, c.a * 0.55f});
    glyphs(0, c);
    baseline += lineHeight;
  }
}

bool UiRenderer::label(const PlacedUi& p, const UiLayout& layout, UiLabel& out) const {
  const engine::UiElement& ui = *p.ui;
  const float scale = layout.scale();
  float px = static_cast<float>(ui.fontSize);
  out.text = plainText(ui.text, px);
  out.px = layout.textPixels(px);
  if (out.text.empty()) return false;
  const ScreenRect& r = p.rect;
  switch (ui.kind) {
    case engine::UiKind::Panel: {
      // A panel's label is its caption along the top, clear of the buttons its children put in the
      // middle.
      ScreenRect box = r;
      box.height = r.height / 3;
      out.box = inset(box, 4.0f * scale);
      return true;
    }
    case engine::UiKind::Image:
      // An image that names a picture (a bar's, or one not painted) keeps its text as its name; a plain
      // block shows its text as a label.
      out.box = r;
      return ui.sprite.empty() && ui.fillAmount() >= 1.0f;
    case engine::UiKind::Text:
      out.box = r;
      return true;
    case engine::UiKind::Minimap:
      return false;
    case engine::UiKind::Button: {
      const float lip = std::max(2.0f, 6.0f * scale);
      const ScreenRect inner = inset({r.x, r.y, r.width, r.height - lip}, std::max(2.0f, 8.0f * scale));
      out.box = inner;
      if (ui.thumbnail.any()) {
        // A picture names its choice by itself: its name goes under it only where there is room to
        // read it whole.
        if (!Thumbnails::labelled(p, scale)) return false;
        const ScreenRect picture = Thumbnails::box(p, scale, true);
        const float below = picture.y + picture.height;
        out.box = {inner.x, below, inner.width, inner.y + inner.height - below};
        return fit(out.text, out.px, out.box, layout.minText()).fits;
      }
      if (ui.sprite.empty() || !sprites_.has(ui.sprite)) return true;
      // A small button is its icon; a larger one shows its label under the icon. Judged by its size on
      // the canvas, so a button grown to a thumb's size on a small screen stays the icon it is elsewhere.
      if (ui.rect.height < 120.0f) return false;
      const float icon = inner.height * 0.62f;
      out.box = {inner.x, inner.y + icon, inner.width, inner.height - icon};
      return true;
    }
  }
  return false;
}

float UiRenderer::refusalShake(double age) {
  // A few quick swings that die away within half a second.
  constexpr double kShake = 0.5;
  if (age < 0 || age >= kShake) return 0;
  return static_cast<float>(18.0 * std::sin(age * 2 * std::numbers::pi * 7) * (1 - age / kShake));
}

float UiRenderer::refusalLock(double age) {
  if (age < 0 || age >= kRefusalSeconds) return 0;
  // Shown at once, fading over the last third.
  const double fade = kRefusalSeconds * 2 / 3;
  return age < fade ? 1.0f : static_cast<float>(1 - (age - fade) / (kRefusalSeconds - fade));
}

void UiRenderer::picture(GLuint texture, bool rendered, const ScreenRect& box, float alpha, float aspect) {
  if (!texture || box.width <= 0 || box.height <= 0 || alpha <= 0) return;
  if (runs_.back().picture != texture) {
    if (runs_.back().picture == 0) {
      runs_.back().picture = texture;
    } else {
      runs_.push_back({vertices_.size(), texture});
    }
  }
  ScreenRect r = box;
  if (aspect > 0) {
    // Fitted whole and centred.
    const float w = std::min(box.width, box.height * aspect), h = w / aspect;
    r = {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
  }
  const float v0 = rendered ? 1.0f : 0.0f, v1 = rendered ? 0.0f : 1.0f;
  const float mode = rendered ? 3.0f : 4.0f;
  auto v = [&](float x, float y, float u, float vv) {
    return Vertex{x, y, u, vv, 1, 1, 1, alpha, 0, 0, 0, 0, 0, 0, mode};
  };
  const Vertex a = v(r.x, r.y, 0, v0), b = v(r.x + r.width, r.y, 1, v0),
               d = v(r.x + r.width, r.y + r.height, 1, v1), e = v(r.x, r.y + r.height, 0, v1);
  vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

void UiRenderer::segment(MapPoint a, MapPoint b, float thickness, const Color& c) {
  if (c.a <= 0.0f || thickness <= 0.0f) return;
  const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  // A rounded rectangle along the line, its corners turned with it; the shape's own distance is
  // worked out in its unturned frame, so the edges stay smooth at any angle.
  const float ux = length > 0 ? dx / length : 1.0f, uy = length > 0 ? dy / length : 0.0f;
  const float h = thickness / 2, hw = length / 2 + h;
  const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
  auto v = [&](float along, float across) {
    return Vertex{cx + ux * along - uy * across,
                  cy + uy * along + ux * across,
                  0,
                  0,
                  c.r,
                  c.g,
                  c.b,
                  c.a,
                  along,
                  across,
                  hw,
                  h,
                  h,
                  0,
                  2};
  };
  const float ea = hw + 1, ec = h + 1;
  const Vertex p = v(-ea, -ec), q = v(ea, -ec), r = v(ea, ec), t = v(-ea, ec);
  vertices_.insert(vertices_.end(), {p, q, r, p, r, t});
}

void UiRenderer::triangle(MapPoint a, MapPoint b, MapPoint c, const Color& colour) {
  // A shape so large that every pixel lies deep inside it: filled, no smoothing of its own.
  auto v = [&](MapPoint p) {
    return Vertex{p.x, p.y, 0, 0, colour.r, colour.g, colour.b, colour.a, 0, 0, 1e4f, 1e4f, 0, 0, 2};
  };
  vertices_.insert(vertices_.end(), {v(a), v(b), v(c)});
}

void UiRenderer::minimap(const MinimapPlan& plan, float scale) {
  const float r = plan.radius;
  if (r <= 0) return;
  const ScreenRect disc{plan.middle.x - r, plan.middle.y - r, 2 * r, 2 * r};
  shape(inset(disc, -std::max(1.0f, 3.0f * scale)), r + 3.0f * scale, {0, 0, 0, 0.35f});
  shape(disc, r, {0.1f, 0.16f, 0.22f, 0.82f}, {0.06f, 0.1f, 0.15f, 0.86f});
  // The lines are opaque: pieces overlap at their round ends, where a see-through line would bead.
  auto lines = [this](const std::vector<std::vector<MapPoint>>& all, float thickness, const Color& c) {
    for (const auto& line : all) {
      for (std::size_t i = 0; i + 1 < line.size(); ++i) segment(line[i], line[i + 1], thickness, c);
      if (line.size() == 1) segment(line[0], line[0], thickness, c);
    }
  };
  lines(plan.sideRoads, plan.roadPx * 0.75f, {0.36f, 0.42f, 0.5f, 1});
  lines(plan.road, plan.roadPx, {0.66f, 0.7f, 0.76f, 1});
  lines(plan.way, plan.roadPx * 1.3f, kGuide);
  shape(disc, r, {1, 1, 1, 0.7f}, std::max(1.5f, 3.0f * scale));
  if (plan.hasTarget) {
    // A bright dot ringed in white, on the rim when the target lies beyond the map.
    const float dot = std::max(r * (plan.targetOnRim ? 0.1f : 0.12f), 5.0f);
    const ScreenRect at{plan.target.x - dot, plan.target.y - dot, 2 * dot, 2 * dot};
    shape(inset(at, -std::max(1.0f, dot * 0.2f)), dot * 1.2f, {0.05f, 0.07f, 0.1f, 0.9f});
    shape(at, dot, kGuide);
    shape(at, dot, {1, 1, 1, 1}, std::max(1.5f, dot * 0.28f));
  }
  if (plan.hasCentre) {
    // The bus (or the driver) heading up: an arrowhead with a notch at its back, outlined dark.
    const float a = std::max(r * 0.2f, 6.0f);
    const MapPoint m = plan.middle;
    const MapPoint tip{m.x, m.y - a}, left{m.x - a * 0.72f, m.y + a * 0.75f},
        right{m.x + a * 0.72f, m.y + a * 0.75f}, notch{m.x, m.y + a * 0.32f};
    const Color ink{1, 1, 1, 1}, edge{0.05f, 0.07f, 0.1f, 1};
    const float line = std::max(1.5f, a * 0.16f);
    for (auto [p, q] :
         {std::pair{tip, left}, std::pair{left, notch}, std::pair{notch, right}, std::pair{right, tip}})
      segment(p, q, line * 2.2f, edge);
    triangle(tip, left, notch, ink);
    triangle(tip, notch, right, ink);
    for (auto [p, q] :
         {std::pair{tip, left}, std::pair{left, notch}, std::pair{notch, right}, std::pair{right, tip}})
      segment(p, q, line * 0.7f, ink);
  }
}

void UiRenderer::padlock(const ScreenRect& button, float shown, float scale) {
  if (shown <= 0) return;
  // On a dark disc, so it reads over the button's own picture; over the picture's part of the face,
  // leaving the label under it to be read; a little larger at first.
  const float side = std::min(button.width, button.height * 0.8f) * (0.56f + 0.08f * shown);
  const ScreenRect disc{button.x + (button.width - side) / 2, button.y + button.height * 0.42f - side / 2,
                        side, side};
  shape(disc, side / 2, {0.05f, 0.07f, 0.1f, 0.72f * shown});
  shape(disc, side / 2, {1.0f, 0.83f, 0.0f, 0.9f * shown}, std::max(1.5f, 3.0f * scale));
  sprite("icon_lock", inset(disc, side * 0.16f), {1.0f, 0.83f, 0.0f, shown});
}

void UiRenderer::button(const PlacedUi& p, const UiLayout& layout, bool pressed, bool selected,
                        const Thumbnails* pictures) {
  const float scale = layout.scale();
  const engine::UiElement& ui = *p.ui;
  Color face = ui.color;
  if (!ui.interactable) {
    // Greyed and see-through: it reads as there but not usable.
    const float grey = luminance(face) * 0.6f + 0.2f;
    face = {grey, grey, grey, face.a * 0.6f};
    pressed = false;
  } else if (pressed) {
    face = times(face, 0.8f);
  }
  // Selected: the face is lit towards the ring's colour, so the chosen option reads as filled in
  // even where the ring is hard to see.
  if (selected) face = lighter(mix(face, withAlpha(kSelected, std::max(face.a, 0.9f)), 0.18f), 0.22f);
  const ScreenRect r = p.rect;
  const float lip = std::max(2.0f, 6.0f * scale);
  const float radius = std::min(std::min(r.width, r.height) * 0.22f, 30.0f * scale);
  // The face sits on a darker lip; pressed, it goes down onto it.
  const ScreenRect top{r.x, r.y + (pressed ? lip : 0), r.width, r.height - lip};
  if (!pressed)
    shape({r.x, r.y + lip, r.width, r.height - lip}, radius, times(face, 0.5f), times(face, 0.45f));
  shape(top, radius, lighter(face, 0.16f), times(face, 0.85f));
  shape(top, radius, withAlpha({1, 1, 1, 1}, 0.22f * face.a), std::max(1.0f, 2.0f * scale));
  if (selected) selectedRing(r, radius, scale);

  const Color ink = withAlpha(labelOn(face), ui.interactable ? 1.0f : 0.75f);
  UiLabel words;
  const bool hasLabel = label(p, layout, words);
  // Pressed, the face and its label go down onto the lip together.
  if (pressed) words.box.y += lip;
  if (ui.thumbnail.any()) {
    // The picture of what the button chooses, its name under it when there is room.
    const Thumbnails::Picture shown = pictures ? pictures->find(ui) : Thumbnails::Picture{};
    ScreenRect box = Thumbnails::box(p, scale, hasLabel);
    if (pressed) box.y += lip;
    if (shown.texture) {
      // A world texture is a flag's cloth: laid flat in a flag's proportions, with a thin frame.
      const float aspect = shown.rendered ? 0.0f : 1.5f;
      if (!shown.rendered) {
        const float w = std::min(box.width, box.height * aspect) * 0.9f, h = w / aspect;
        const ScreenRect cloth{box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
        shape(inset(cloth, -std::max(1.0f, 2.0f * scale)), 2.0f * scale,
              {0.05f, 0.05f, 0.07f, 0.8f * face.a});
        picture(shown.texture, false, cloth, face.a, aspect);
      } else {
        picture(shown.texture, true, box, face.a);
      }
    } else if (!hasLabel) {
      // Until its picture is drawn, the button says what it chooses.
      float px = static_cast<float>(ui.fontSize);
      UiLabel name{plainText(ui.text, px), 0, inset(top, std::max(2.0f, 8.0f * scale))};
      name.px = layout.textPixels(px);
      text(name, ink, false);
    }
    if (hasLabel) text(words, ink, false);
    return;
  }
  if (!ui.sprite.empty() && sprites_.has(ui.sprite)) {
    ScreenRect iconBox = inset(top, std::max(2.0f, 8.0f * scale));
    if (hasLabel) iconBox.height *= 0.62f;
    // A painted picture (a coin, a driver) keeps its own colours; a white icon takes the label's.
    const Color tint = sprites_.coloured(ui.sprite) ? Color{1, 1, 1, 1} : ink;
    sprite(ui.sprite, inset(iconBox, iconBox.height * 0.08f), withAlpha(tint, tint.a * face.a));
  }
  if (hasLabel) text(words, ink, false);
}

void UiRenderer::selectedRing(const ScreenRect& r, float radius, float scale) {
  // Just outside the element, so it frames the element without covering its edge or its label.
  const float ring = std::max(2.0f, 6.0f * scale);
  const float gap = std::max(1.0f, 3.0f * scale);
  shape(inset(r, -(ring + gap)), radius + ring + gap, kSelected, ring);
}

void UiRenderer::control(const ControlLook& look, float scale) {
  const ScreenRect& r = look.rect;
  const float lip = std::max(2.0f, 8.0f * scale);
  switch (look.control) {
    case Control::Gas:
    case Control::Brake: {
      // A ribbed metal pedal with a coloured strip: green for gas, red for the brake.
      const Color metal = look.held ? Color{0.45f, 0.48f, 0.52f, 0.95f} : Color{0.62f, 0.66f, 0.7f, 0.9f};
      const ScreenRect top{r.x, r.y + (look.held ? lip : 0), r.width, r.height - lip};
      const float radius = std::min(r.width, r.height) * 0.16f;
      if (!look.held) shape({r.x, r.y + lip, r.width, r.height - lip}, radius, {0.15f, 0.16f, 0.18f, 0.9f});
      shape(top, radius, lighter(metal, 0.25f), times(metal, 0.7f));
      const bool gas = look.control == Control::Gas;
      const Color strip = gas ? Color{0.2f, 0.8f, 0.35f, 1} : Color{0.9f, 0.22f, 0.2f, 1};
      shape({top.x + top.width * 0.12f, top.y + top.height * 0.07f, top.width * 0.76f, top.height * 0.08f},
            top.height * 0.04f, look.held ? lighter(strip, 0.3f) : strip);
      const int ribs = gas ? 6 : 4;
      for (int i = 0; i < ribs; ++i) {
        const float y =
            top.y + top.height * (0.26f + 0.64f * static_cast<float>(i) / static_cast<float>(ribs));
        shape({top.x + top.width * 0.16f, y, top.width * 0.68f, std::max(2.0f, top.height * 0.035f)},
              top.height * 0.02f, {0.18f, 0.2f, 0.22f, 0.8f});
      }
      shape(top, radius, {1, 1, 1, 0.3f}, std::max(1.0f, 2.0f * scale));
      break;
    }
    case Control::Left:
    case Control::Right: {
      const Color fill = look.held ? Color{0.23f, 0.48f, 0.84f, 0.9f} : Color{0.1f, 0.16f, 0.24f, 0.6f};
      const float radius = std::min(r.width, r.height) * 0.3f;
      shape(r, radius, lighter(fill, 0.12f), fill);
      shape(r, radius, {1, 1, 1, look.held ? 0.9f : 0.55f}, std::max(2.0f, 4.0f * scale));
      sprite(look.control == Control::Left ? "icon_arrow_left" : "icon_arrow_right",
             inset(r, r.height * 0.22f), {1, 1, 1, 0.95f});
      break;
    }
    case Control::Wheel: {
      const float radius = std::min(r.width, r.height) / 2;
      shape(r, radius, {0, 0, 0, 0.25f});
      sprite("icon_wheel", r, look.held ? Color{1, 0.93f, 0.7f, 0.95f} : Color{0.92f, 0.94f, 0.96f, 0.9f},
             look.wheelTurn);
      break;
    }
    case Control::Joystick: {
      const float radius = std::min(r.width, r.height) / 2;
      shape(r, radius, {0, 0, 0, 0.28f});
      shape(r, radius, {1, 1, 1, 0.55f}, std::max(2.0f, 4.0f * scale));
      const float knob = radius * 0.42f;
      const float cx = r.x + r.width / 2 + look.knobX, cy = r.y + r.height / 2 + look.knobY;
      const ScreenRect k{cx - knob, cy - knob, knob * 2, knob * 2};
      shape(k, knob, {1, 1, 1, look.held ? 0.95f : 0.8f}, {0.78f, 0.82f, 0.86f, look.held ? 0.95f : 0.8f});
      shape(k, knob, {0.2f, 0.25f, 0.3f, 0.5f}, std::max(1.5f, 3.0f * scale));
      break;
    }
    case Control::None:
      break;
  }
}

void UiRenderer::draw(const std::vector<PlacedUi>& placed, const UiLayout& layout, int width, int height,
                      const UiExtras& extras, const Thumbnails* pictures,
                      const std::vector<MinimapPlan>* maps) {
  vertices_.clear();
  std::size_t nextMap = 0;
  runs_.assign(1, Run{});
  minText_ = layout.minText();
  const float scale = layout.scale();
  // A locked button shakes with whatever it holds (its lock mark, its label).
  auto shakeOf = [&extras](const engine::SceneObject* object) {
    for (const Refusal& r : extras.refused) {
      for (const engine::SceneObject* o = object; o; o = o->parent()) {
        if (o == r.button) return refusalShake(extras.seconds - r.since);
      }
    }
    return 0.0f;
  };
  for (const PlacedUi& placedUi : placed) {
    PlacedUi p = placedUi;
    if (!extras.refused.empty() && p.object) p.rect.x += shakeOf(p.object) * scale;
    const engine::UiElement& ui = *p.ui;
    const Color color = ui.color;
    UiLabel words;
    const bool hasLabel = ui.kind != engine::UiKind::Button && label(p, layout, words);
    switch (ui.kind) {
      case engine::UiKind::Panel: {
        // Full-screen panels (shades, black-outs) are flat; a panel inside the screen is a card.
        const bool full = fillsScreen(p.rect, width, height);
        const float radius = full ? 0.0f : 18.0f * scale;
        shape(p.rect, radius, lighter(color, full ? 0.0f : 0.06f), color);
        if (!full && color.a > 0.3f)
          shape(p.rect, radius, {1, 1, 1, 0.12f * color.a}, std::max(1.0f, 2.0f * scale));
        if (hasLabel) text(words, labelOn(color), true);
        break;
      }
      case engine::UiKind::Image: {
        const float fill = ui.fillAmount();
        if (!ui.sprite.empty() && sprites_.has(ui.sprite)) {
          if (ui.thumbnail.any() && pictures) {
            const Thumbnails::Picture shown = pictures->find(ui);
            picture(shown.texture, shown.rendered, p.rect, color.a, shown.rendered ? 0.0f : 1.5f);
            break;
          }
          // A picture's text names it; the picture says it.
          // A spinner turns a dot at a time, eight steps a second.
          const float turn =
              ui.sprite == "icon_spinner"
                  ? static_cast<float>(std::fmod(std::floor(extras.seconds * 8.0), 8.0)) * 45.0f
                  : 0.0f;
          if (fill > 0.0f) sprite(ui.sprite, p.rect, color, turn);
          break;
        }
        // Bars and plain pictures: a rounded block, its fill from the left.
        const float radius = std::min(std::min(p.rect.width, p.rect.height) * 0.5f, 12.0f * scale);
        ScreenRect filled = p.rect;
        filled.width *= fill;
        shape(filled, std::min(radius, filled.width / 2), lighter(color, 0.2f), times(color, 0.85f));
        if (hasLabel) text(words, labelOn(color), false);
        break;
      }
      case engine::UiKind::Button: {
        const bool pressed =
            std::find(extras.pressed.begin(), extras.pressed.end(), p.object) != extras.pressed.end();
        button(p, layout, pressed, ui.selected || (extras.focused && p.object == extras.focused), pictures);
        break;
      }
      case engine::UiKind::Text:
        if (hasLabel) text(words, color, true);
        break;
      case engine::UiKind::Minimap:
        if (maps && nextMap < maps->size()) {
          minimap((*maps)[nextMap++], scale);
        } else {
          MinimapPlan empty = Minimap::plan(nullptr, {}, {0, 0, 1}, std::nullopt, 1, p.rect);
          empty.hasCentre = false;
          minimap(empty, scale);
        }
        break;
    }
    if (ui.selected && ui.kind != engine::UiKind::Button) selectedRing(p.rect, 12.0f * scale, scale);
  }
  // The padlock over a locked button that was tapped, above everything of the scene's UI.
  for (const Refusal& r : extras.refused) {
    for (const PlacedUi& p : placed) {
      if (p.object != r.button) continue;
      ScreenRect at = p.rect;
      at.x += refusalShake(extras.seconds - r.since) * scale;
      padlock(at, refusalLock(extras.seconds - r.since), scale);
    }
  }
  for (const ControlLook& look : extras.controls) control(look, scale);
  if (vertices_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_.id());
  glUniform2f(program_.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(program_.uniform("uFont"), 0);
  glUniform1i(program_.uniform("uSprites"), 1);
  glUniform1i(program_.uniform("uPicture"), 2);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, font_.texture());
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, spriteTexture_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  // One draw per picture texture; the text, shapes and sprites between go with whichever is bound.
  glActiveTexture(GL_TEXTURE2);
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    const std::size_t end = i + 1 < runs_.size() ? runs_[i + 1].first : vertices_.size();
    if (end <= runs_[i].first) continue;
    glBindTexture(GL_TEXTURE_2D, runs_[i].picture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(runs_[i].first),
                 static_cast<GLsizei>(end - runs_[i].first));
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace window
