#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>

#include "window/rendering/AdOverlayRenderer.h"
#include "window/rendering/FormOverlayRenderer.h"
#include "window/rendering/Image.h"
#include "window/rendering/Thumbnails.h"
#include "window/rendering/UiRenderer.h"
#include "window/rendering/WorldRenderer.h"
#include "window/ui/LayoutReport.h"

namespace engine {
class SceneManager;
struct ScreenOverlay;
}  // namespace engine

namespace window {

// The whole frame: the world, then the UI over it, then the ads SDK's layer over both and an SDK's form
// over everything. Needs the GL context current for its whole life.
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
  WorldRenderer& world() { return world_; }
  const Thumbnails& thumbnails() const { return thumbnails_; }

  // What the frame draw() would draw puts where, in CSS pixels of a screen of `width` x `height`
  // pixels at `extras.pixelsPerCss`: the UI, the driving controls and the ads, with each text at the
  // size it is drawn. Draws nothing.
  LayoutReport report(engine::SceneManager& scenes, int width, int height, const UiExtras& extras) const;

 private:
  // A framebuffer of colour and depth of its own, made at first use and sized again when asked for
  // another size; bind() leaves it bound.
  struct Target {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    void bind(int w, int h);
    ~Target();
  };
  // The world at a share of the screen's pixels, drawn into a framebuffer of its own and stretched
  // over the one bound now: a lower quality level costs fewer pixels, the UI stays sharp.
  void drawScaledWorld(engine::SceneManager& scenes, int width, int height, float scale);

  WorldRenderer world_;
  UiRenderer ui_;
  Thumbnails thumbnails_;  // the UI's pictures of the scene's parts
  AdOverlayRenderer ads_;
  FormOverlayRenderer form_;
  bool drawnOnce_ = false;  // the first frame is out: the world's warm-up may come
  Target capture_;          // what a screenshot is drawn into
  Target scaled_;           // the world below the full render scale
};

}  // namespace window
