/*
 * Draws a whole frame in layers: the world first, straight to the bound framebuffer or through a
 * smaller target that is stretched up, then the UI, the ads and the ad form over it. A capture
 * runs the same drawing into an offscreen target and reads the pixels back. A report draws no
 * frame: it lays the UI out by the same rules and lists, in CSS units, what a player could see and
 * reach.
 */
#include "window/rendering/Renderer.h"

#include <algorithm>

#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ScreenOverlay.h"
#include "window/rendering/Minimap.h"
#include "window/ui/UiLayout.h"

namespace window {

Renderer::~Renderer() = default;

// A target that was never bound still has zero names and deletes nothing; otherwise the GL context
// must be current here.
Renderer::Target::~Target() {
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (colour) glDeleteRenderbuffers(1, &colour);
  if (depth) glDeleteRenderbuffers(1, &depth);
}

// The GL objects are made at the first call, and their storage is laid out again only when the
// size changes. The framebuffer is bound before the size is compared, so the early return still
// leaves it current for drawing.
void Renderer::Target::bind(int w, int h) {
  if (!framebuffer) {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (w == width && h == height) return;
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  width = w;
  height = h;
}

// The UI is not started if the world fails, so `problem` comes from the first part that did. On
// failure the half-built renderer is destroyed and null returned.
std::unique_ptr<Renderer> Renderer::create(std::string& problem) {
  auto renderer = std::make_unique<Renderer>();
  if (!renderer->world_.init(problem) || !renderer->ui_.init(problem)) return nullptr;
  return renderer;
}

void Renderer::draw(engine::SceneManager& scenes, int width, int height, const UiExtras& extras) {
  // Off the first frame's path: the window shows its first picture without waiting for it.
  if (drawnOnce_) world_.warmUp();
  drawnOnce_ = true;
  width = std::max(width, 1);
  height = std::max(height, 1);
  const float scale = WorldRenderer::qualityOf(scenes).renderScale;
  // At full scale the world goes straight to the bound framebuffer, which saves the extra target
  // and the blit.
  if (scale < 0.999f) {
    drawScaledWorld(scenes, width, height, scale);
  } else {
    world_.draw(scenes, width, height);
  }
  const UiLayout layout(width, height, extras.pixelsPerCss);
  const std::vector<PlacedUi> placed = layout.layout(scenes);
  // Must come before the UI is drawn, which is handed these thumbnails along with the minimap
  // plans gathered below.
  thumbnails_.prepare(placed, layout.scale(), scenes, world_);
  std::vector<MinimapPlan> maps;
  for (const PlacedUi& p : placed) {
    if (p.ui->kind == engine::UiKind::Minimap) maps.push_back(Minimap::of(scenes, p));
  }
  ui_.draw(placed, layout, width, height, extras, &thumbnails_, &maps);
  // Ads go over the finished UI, and the form over the ads, so this order decides what covers
  // what.
  if (extras.ads) ads_.draw(*extras.ads, layout, ui_, width, height);
  if (extras.ads && extras.ads->form)
    form_.draw(*extras.ads->form, layout, ui_, width, height, extras.formFocus);
}

namespace {

// Wholly under an opaque panel drawn after it (the rule a finger meets too): not seen, not reached.
bool hidden(const std::vector<PlacedUi>& placed, std::size_t i) {
  const ScreenRect& r = placed[i].rect;
  for (std::size_t j = i + 1; j < placed.size(); ++j) {
    const PlacedUi& over = placed[j];
    if (over.ui->kind != engine::UiKind::Panel || over.ui->color.a < 0.5f) continue;
    const ScreenRect& o = over.rect;
    // One panel must cover the whole rectangle; two that each cover half do not count. An element
    // at 10,10 sized 100x50 is hidden by a panel at 0,0 sized 200x100, since 200 >= 110 and 100 >=
    // 60.
    if (o.x <= r.x && o.y <= r.y && o.x + o.width >= r.x + r.width && o.y + o.height >= r.y + r.height)
      return true;
  }
  return false;
}

const char* controlName(Control control) {
  switch (control) {
    case Control::Gas:
      return "gas";
    case Control::Brake:
      return "brake";
    case Control::Left:
      return "left";
    case Control::Right:
      return "right";
    case Control::Wheel:
      return "wheel";
    case Control::Joystick:
      return "joystick";
    case Control::None:
      break;
  }
  return "none";
}

}  // namespace

LayoutReport Renderer::report(engine::SceneManager& scenes, int width, int height,
                              const UiExtras& extras) const {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const UiLayout layout(width, height, extras.pixelsPerCss);
  // Turns pixels into CSS units: at 2 pixels per unit `k` is 0.5, so a width of 1080 is reported
  // as 540.
  const float k = 1.0f / layout.pixelsPerCss();
  const auto css = [k](const ScreenRect& r) {
    return ScreenRect{r.x * k, r.y * k, r.width * k, r.height * k};
  };
  LayoutReport out;
  out.width = static_cast<float>(width) * k;
  out.height = static_cast<float>(height) * k;
  out.pixelsPerCss = layout.pixelsPerCss();
  const engine::OverlaySurface* fullScreen = extras.ads ? extras.ads->fullScreen() : nullptr;
  if (extras.ads) {
    for (const engine::OverlaySurface& surface : extras.ads->surfaces) {
      // A banner's caption is its size in the ad network's units.
      const bool full = surface.kind == engine::OverlaySurface::Kind::FullScreen;
      out.ads.push_back(
          {full ? "full-screen" : surface.caption, css(AdOverlayRenderer::place(surface, layout))});
    }
  }
  // Under a full-screen ad the player meets the ad alone.
  if (fullScreen) {
    // An ad that cannot be closed yet leaves the element list empty, though the ad itself is
    // already in `out.ads`.
    if (fullScreen->closable) {
      LayoutReport::Element close;
      close.name = "ad-close";
      close.kind = "button";
      close.rect = css(AdOverlayRenderer::closeControl(layout));
      close.interactable = true;
      out.elements.push_back(std::move(close));
    }
    return out;
  }
  const std::vector<PlacedUi> placed = layout.layout(scenes);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const PlacedUi& p = placed[i];
    if (p.rect.width <= 0 || p.rect.height <= 0 || hidden(placed, i)) continue;
    LayoutReport::Element e;
    e.name = p.object->path();
    e.kind = std::string(engine::kUiKindNames.word(p.ui->kind));
    e.rect = css(p.rect);
    e.interactable = p.ui->kind == engine::UiKind::Button && p.ui->interactable;
    e.opaque = p.ui->kind == engine::UiKind::Panel && p.ui->color.a >= 0.5f;
    UiLabel label;
    // A text's own colour is its ink; a button's and a panel's label is inked to show on its face.
    const bool inked = p.ui->kind != engine::UiKind::Text || p.ui->color.a > 0.0f;
    // `ui_.label` runs first because it fills `label`. An element without a label, or a text with
    // zero alpha, is still listed, just with no text or fit.
    if (ui_.label(p, layout, label) && inked) {
      const TextFit laid = ui_.fit(label.text, label.px, label.box, layout.minText());
      e.text = label.text;
      e.textPx = laid.px * k;
      e.textExtent = css(laid.extent);
      e.textFits = laid.fits;
    }
    out.elements.push_back(std::move(e));
  }
  // The touch controls come from `extras` rather than the scene's layout, so the covering panels
  // are not checked against them.
  for (const ControlLook& look : extras.controls) {
    LayoutReport::Element control;
    control.name = controlName(look.control);
    control.kind = "control";
    control.rect = css(look.rect);
    control.interactable = true;
    out.elements.push_back(std::move(control));
  }
  return out;
}

void Renderer::drawScaledWorld(engine::SceneManager& scenes, int width, int height, float scale) {
  GLint screen = 0;
  // The target bound on entry need not be the window: a capture binds its own first. It is
  // remembered so that the picture ends up there.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
  // 1280x720 at 0.75 gives 960x540; the floor of 1 keeps a tiny window from asking for an empty
  // target.
  const int w = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
  const int h = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
  scaled_.bind(w, h);
  world_.draw(scenes, w, h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(screen));
  // Only colour is copied, as GL allows linear filtering for nothing else; the world's depth stays
  // behind in the scaled target.
  glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // The UI drawn next needs the caller's target bound for both reading and drawing, and a viewport
  // of the full size.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));
  glViewport(0, 0, width, height);
}

Image Renderer::capture(engine::SceneManager& scenes, int width, int height, const UiExtras& extras) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  capture_.bind(width, height);
  // Drawing at a reduced scale binds another target but puts this one back, so the read below
  // finds the finished frame.
  draw(scenes, width, height, extras);
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL's rows run from the bottom; a picture's from the top. Written opaque: the UI's blending
  // leaves alpha below one where a see-through panel lies over the world.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // Swaps rows from the outside in, stopping halfway so that none is swapped back. With 5 rows, 0
  // trades with 4 and 1 with 3, while row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(
        image.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
        image.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
        image.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row));
  }
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

}  // namespace window
