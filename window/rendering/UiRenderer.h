#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/Math.h"
#include "window/input/TouchControls.h"
#include "window/rendering/GlProgram.h"
#include "window/ui/FontAtlas.h"
#include "window/ui/SpriteAtlas.h"
#include "window/ui/UiLayout.h"

namespace engine {
struct ScreenOverlay;
}

namespace window {

// What the window draws over the scene's UI besides it: the buttons a finger holds (drawn pressed)
// and the on-screen driving controls.
struct UiExtras {
  std::vector<const engine::SceneObject*> pressed;
  std::vector<ControlLook> controls;
  // Real seconds, for what moves by itself (a loading spinner).
  double seconds = 0;
  // The ads on screen, drawn over everything else.
  const engine::ScreenOverlay* ads = nullptr;
};

// Draws the placed UI over the world in one pass: panels, rounded and shaded buttons with their
// pressed, non-interactable and selected looks (a selected element of any kind is framed), images from the
// sprite atlas (or as their colour), fill bars, texts fitted to their rectangles, and then the driving
// controls. Needs the GL context current.
class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool init(std::string& problem);
  void draw(const std::vector<PlacedUi>& placed, float scale, int width, int height,
            const UiExtras& extras = {});

  const SpriteAtlas& sprites() const { return sprites_; }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
    float lx, ly;                  // from the shape's centre, pixels
    float hw, hh, radius, border;  // the shape's half size, corner radius, outline width (0 filled)
    float mode;                    // 0 text, 1 sprite, 2 shape
  };
  // A rounded rectangle, shaded from `top` to `bottom`; with `border` only its outline.
  void shape(const ScreenRect& r, float radius, const engine::Color& top, const engine::Color& bottom,
             float border = 0);
  void shape(const ScreenRect& r, float radius, const engine::Color& c, float border = 0) {
    shape(r, radius, c, c, border);
  }
  // A sprite fitted into `box` keeping its square shape, turned by `degrees` about its centre.
  bool sprite(const std::string& name, const ScreenRect& box, const engine::Color& tint, float degrees = 0);
  void text(const std::string& text, float px, const ScreenRect& box, const engine::Color& c, bool shadow);

  void button(const PlacedUi& p, float scale, bool pressed);
  // The frame round a selected element (whatever its kind), in the selected colour.
  void selectedRing(const ScreenRect& r, float radius, float scale);
  void control(const ControlLook& look, float scale);

  GlProgram program_;
  FontAtlas font_;
  SpriteAtlas sprites_;
  GLuint spriteTexture_ = 0;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<Vertex> vertices_;
};

// A text without its markup, and the size a <size=N> tag in it asks for (`px` left as it is
// without one): "<size=100>50%</size>" reads "50%" at 100.
std::string plainText(const std::string& text, float& px);

}  // namespace window
