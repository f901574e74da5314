#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/Math.h"
#include "window/FontAtlas.h"
#include "window/GlProgram.h"
#include "window/UiLayout.h"

namespace window {

// Draws the placed UI over the world in one pass: rectangles in their colours (images as their
// colour until sprites exist), fill bars, buttons with a non-interactable look, and texts fitted to
// their rectangles. Needs the GL context current.
class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool init(std::string& problem);
  void draw(const std::vector<PlacedUi>& placed, float scale, int width, int height);

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  void rect(const ScreenRect& r, const engine::Color& c);
  void text(const std::string& text, float px, const ScreenRect& box, const engine::Color& c);

  GlProgram program_;
  FontAtlas font_;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<Vertex> vertices_;
};

}  // namespace window
