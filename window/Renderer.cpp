/*
 * Draws a frame in layers into whichever framebuffer is bound: the world, the UI, then any ads.
 * Below full render scale the world goes through a smaller framebuffer and is stretched over the
 * bound one, while the UI is laid out and drawn at full size. capture binds a framebuffer of its
 * own and calls the same draw, then reads the pixels back. Both extra framebuffers are made on
 * first use and kept until their size changes.
 */
#include "window/Renderer.h"

#include <algorithm>

#include "engine/SceneManager.h"
#include "window/UiLayout.h"

namespace window {

Renderer::~Renderer() {
  // A zero name means the target was never needed and so never made.
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (scaledFramebuffer_) glDeleteFramebuffers(1, &scaledFramebuffer_);
  if (scaledColour_) glDeleteRenderbuffers(1, &scaledColour_);
  if (scaledDepth_) glDeleteRenderbuffers(1, &scaledDepth_);
}

std::unique_ptr<Renderer> Renderer::create(std::string& problem) {
  auto renderer = std::make_unique<Renderer>();
  // Stops at the first failure, so `problem` tells of that one, and the half-made renderer is
  // destroyed on return.
  if (!renderer->world_.init(problem) || !renderer->ui_.init(problem)) return nullptr;
  return renderer;
}

void Renderer::draw(engine::SceneManager& scenes, int width, int height, const UiExtras& extras) {
  // A size of zero, as a minimised window may report, becomes one pixel, so later divisions by the
  // size hold.
  width = std::max(width, 1);
  height = std::max(height, 1);
  const float scale = WorldRenderer::qualityOf(scenes).renderScale;
  // Near enough to full scale, the world is drawn straight into the bound framebuffer, sparing the
  // copy.
  if (scale < 0.999f) {
    drawScaledWorld(scenes, width, height, scale);
  } else {
    world_.draw(scenes, width, height);
  }
  const UiLayout layout(width, height);
  ui_.draw(layout.layout(scenes), layout.scale(), width, height, extras);
  if (extras.ads) ads_.draw(*extras.ads, layout, ui_, width, height);
}

void Renderer::drawScaledWorld(engine::SceneManager& scenes, int width, int height, float scale) {
  // The target may be the window's or capture's, so its name is read here and bound again at the
  // end.
  GLint screen = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
  // Rounds down but never to zero: 1365 pixels at 0.5 become 682.
  const int w = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
  const int h = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
  if (!scaledFramebuffer_) {
    glGenFramebuffers(1, &scaledFramebuffer_);
    glGenRenderbuffers(1, &scaledColour_);
    glGenRenderbuffers(1, &scaledDepth_);
  }
  // Storage is made anew only on a change of size. The stored sizes start at 0 and w and h are at
  // least 1, so the first call comes through here too.
  if (w != scaledWidth_ || h != scaledHeight_) {
    glBindRenderbuffer(GL_RENDERBUFFER, scaledColour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledDepth_);
    scaledWidth_ = w;
    scaledHeight_ = h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer_);
  world_.draw(scenes, w, h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFramebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(screen));
  // Only colour is copied, smoothed as it stretches; the world's depth stays in the small
  // framebuffer.
  glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));
  // The UI's draw sets no viewport of its own, so the full size must be back before it runs.
  glViewport(0, 0, width, height);
}

void Renderer::resizeTarget(int width, int height) {
  // May return without binding anything, so the caller binds the framebuffer itself.
  if (framebuffer_ && width == targetWidth_ && height == targetHeight_) return;
  if (!framebuffer_) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  targetWidth_ = width;
  targetHeight_ = height;
}

Image Renderer::capture(engine::SceneManager& scenes, int width, int height, const UiExtras& extras) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  resizeTarget(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // A scaled world finds its way back here because drawScaledWorld restores the framebuffer bound
  // now.
  draw(scenes, width, height, extras);
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Rows are read without padding, whatever alignment was set before, to match the buffer of width
  // * height * 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // Leaves framebuffer 0 bound, whatever was bound before the call.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL's rows run from the bottom; a picture's from the top. Written opaque: the UI's blending
  // leaves alpha below one where a see-through panel lies over the world.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // Swaps each row with its mirror: of 5 rows, 0 with 4 and 1 with 3, while the middle one stays.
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
