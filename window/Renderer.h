#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>

#include "window/AdOverlayRenderer.h"
#include "window/Image.h"
#include "window/UiRenderer.h"
#include "window/WorldRenderer.h"

namespace engine {
class SceneManager;
struct AdOverlay;
}  // namespace engine

namespace window {

// The whole frame: the world, then the UI over it, then the ads SDK's layer over both. Needs the GL context
// current for its whole life.
class Renderer {
 public:
  Renderer() = default;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Null with `problem` set when a shader or the font cannot be made.
  static std::unique_ptr<Renderer> create(std::string& problem);

  // Into the framebuffer bound now (the window's), `width` x `height` pixels.
  void draw(engine::SceneManager& scenes, int width, int height, const UiExtras& extras = {});
  // Into a framebuffer of its own, read back: what a screenshot shows, whatever the window's size.
  Image capture(engine::SceneManager& scenes, int width, int height, const UiExtras& extras = {});

  const WorldRenderer& world() const { return world_; }

 private:
  void resizeTarget(int width, int height);
  // The world at a share of the screen's pixels, drawn into a framebuffer of its own and stretched
  // over the one bound now: a lower quality level costs fewer pixels, the UI stays sharp.
  void drawScaledWorld(engine::SceneManager& scenes, int width, int height, float scale);

  WorldRenderer world_;
  UiRenderer ui_;
  AdOverlayRenderer ads_;
  GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
  int targetWidth_ = 0, targetHeight_ = 0;
  GLuint scaledFramebuffer_ = 0, scaledColour_ = 0, scaledDepth_ = 0;
  int scaledWidth_ = 0, scaledHeight_ = 0;
};

}  // namespace window
