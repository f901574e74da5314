#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/Math.h"
#include "window/input/TouchControls.h"
#include "window/rendering/GlProgram.h"
#include "window/rendering/Minimap.h"
#include "window/ui/FontAtlas.h"
#include "window/ui/SpriteAtlas.h"
#include "window/ui/UiLayout.h"

namespace engine {
struct ScreenOverlay;
}

namespace window {

class Thumbnails;

// A tap on a locked button, answered on screen: the button shakes and its padlock shows for a moment.
struct Refusal {
  const engine::SceneObject* button = nullptr;
  double since = 0;  // real seconds, as UiExtras::seconds counts them
};

// What the window draws over the scene's UI besides it: the buttons a finger holds (drawn pressed)
// and the on-screen driving controls.
struct UiExtras {
  std::vector<const engine::SceneObject*> pressed;
  std::vector<Refusal> refused;
  std::vector<ControlLook> controls;
  // The button with the key or controller focus, drawn as a selected one; null when none is drawn.
  const engine::SceneObject* focused = nullptr;
  // The consent form's control with that focus (its index), or -1.
  int formFocus = -1;
  // Real seconds, for what moves by itself (a loading spinner).
  double seconds = 0;
  // The ads on screen, drawn over everything else.
  const engine::ScreenOverlay* ads = nullptr;
  // Window pixels per CSS pixel of the screen drawn on (see UiLayout); 1 for a picture of its own size.
  float pixelsPerCss = 1.0f;
};

// A text as the renderer lays it: its lines at the size they are drawn, shrunk from the asked size
// until they fit the box but never below the screen's smallest text.
struct TextFit {
  std::vector<std::string> lines;
  float px = 0;
  // The lines' extent, centred in the box they were fitted to.
  ScreenRect extent;
  // The lines lie within the box at that size.
  bool fits = true;
};

// The text an element shows (a button's label, a panel's caption, a text), where and at what size
// before fitting.
struct UiLabel {
  std::string text;
  float px = 0;
  ScreenRect box;
};

// Draws the placed UI over the world in one pass: panels, rounded and shaded buttons with their
// pressed, non-interactable and selected looks (a selected element of any kind is framed), images from the
// sprite atlas (or as their colour), the elements' pictures (window/rendering/Thumbnails), fill bars, texts
// fitted to their rectangles, minimaps, a locked button's answer to a tap, and then the driving controls.
// Needs the GL context current.
class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool init(std::string& problem);
  // `maps` holds the plan of each minimap element of `placed`, in their order; one without a plan is
  // drawn as an empty disc.
  void draw(const std::vector<PlacedUi>& placed, const UiLayout& layout, int width, int height,
            const UiExtras& extras = {}, const Thumbnails* pictures = nullptr,
            const std::vector<MinimapPlan>* maps = nullptr);

  // How long a locked button's answer lasts, and how far it has got at `age` seconds: the sideways
  // offset of the shake (in reference-canvas pixels) and how much of the padlock shows (0 to 1).
  static constexpr double kRefusalSeconds = 1.0;
  static float refusalShake(double age);
  static float refusalLock(double age);

  // The text `p` shows on `layout`'s screen, false for none (a picture's name, an icon-only button).
  bool label(const PlacedUi& p, const UiLayout& layout, UiLabel& out) const;
  TextFit fit(const std::string& text, float px, const ScreenRect& box, float minPx) const;

  const SpriteAtlas& sprites() const { return sprites_; }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
    float lx, ly;                  // from the shape's centre, pixels
    float hw, hh, radius, border;  // the shape's half size, corner radius, outline width (0 filled)
    float mode;                    // 0 text, 1 sprite, 2 shape, 3 picture, 4 opaque texture
  };
  // A stretch of the vertices drawn with one picture texture bound (0: none needed yet).
  struct Run {
    std::size_t first = 0;
    GLuint picture = 0;
  };
  // A rounded rectangle, shaded from `top` to `bottom`; with `border` only its outline.
  void shape(const ScreenRect& r, float radius, const engine::Color& top, const engine::Color& bottom,
             float border = 0);
  void shape(const ScreenRect& r, float radius, const engine::Color& c, float border = 0) {
    shape(r, radius, c, c, border);
  }
  // A sprite fitted into `box` keeping its square shape, turned by `degrees` about its centre.
  bool sprite(const std::string& name, const ScreenRect& box, const engine::Color& tint, float degrees = 0);
  void text(const UiLabel& label, const engine::Color& c, bool shadow);
  // A line from `a` to `b`, `thickness` across, with round ends.
  void segment(MapPoint a, MapPoint b, float thickness, const engine::Color& c);
  // A filled triangle, its edges left to an outline drawn over them.
  void triangle(MapPoint a, MapPoint b, MapPoint c, const engine::Color& colour);
  void minimap(const MinimapPlan& plan, float scale);
  // A picture texture over `box`: a rendered one (rows from the bottom, premultiplied by its
  // see-through background) fitted whole; a world texture (opaque) fitted keeping `aspect`.
  void picture(GLuint texture, bool rendered, const ScreenRect& box, float alpha, float aspect = 0);
  void padlock(const ScreenRect& button, float shown, float scale);

  void button(const PlacedUi& p, const UiLayout& layout, bool pressed, bool selected,
              const Thumbnails* pictures);
  // The frame round a selected element (whatever its kind), in the selected colour.
  void selectedRing(const ScreenRect& r, float radius, float scale);
  void control(const ControlLook& look, float scale);

  GlProgram program_;
  FontAtlas font_;
  SpriteAtlas sprites_;
  GLuint spriteTexture_ = 0;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<Vertex> vertices_;
  float minText_ = 0;  // of the screen being drawn
  std::vector<Run> runs_;
};

// A text without its markup, and the size a <size=N> tag in it asks for (`px` left as it is
// without one): "<size=100>50%</size>" reads "50%" at 100.
std::string plainText(const std::string& text, float& px);

}  // namespace window
