#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <map>
#include <vector>

#include "window/ui/UiLayout.h"

namespace engine {
class SceneManager;
class UiElement;
}  // namespace engine

namespace window {

class WorldRenderer;

// The pictures UI elements ask for (engine::UiThumbnail): the scene's own 3D parts drawn by the world
// renderer into a texture of their own, once, and again only when what they show changes (another
// bus on the turntable, a new flag on the shared material) or the element's size on screen does; or a
// world texture, laid flat. Needs the GL context current for its whole life.
class Thumbnails {
 public:
  struct Picture {
    GLuint texture = 0;
    // Drawn into a framebuffer, its rows run from the bottom; see-through where nothing was drawn.
    bool rendered = false;
  };

  Thumbnails() = default;
  ~Thumbnails();
  Thumbnails(const Thumbnails&) = delete;
  Thumbnails& operator=(const Thumbnails&) = delete;

  // The picture of every placed element that has one, made or brought up to date, each at its place's
  // size (`supersample` times over, for smooth edges when drawn smaller). The framebuffer and viewport
  // bound before are bound again after. Pictures of elements no longer placed are let go.
  void prepare(const std::vector<PlacedUi>& placed, float scale, engine::SceneManager& scenes,
               WorldRenderer& world);
  // The element's picture as prepared this frame; texture 0 when it has none.
  Picture find(const engine::UiElement& ui) const;
  // How many pictures were drawn since the start: a test sees that an unchanged one is kept.
  int drawn() const { return drawn_; }

  // Where an element's picture goes on the screen: a button's face inside its rim (the upper part of
  // it when the button is tall enough for its label under the picture), an image's whole rectangle.
  static ScreenRect box(const PlacedUi& p, float scale, bool labelled);
  static bool labelled(const PlacedUi& p, float scale);

  static constexpr int kSupersample = 2;
  static constexpr float kPictureShare = 0.66f;

 private:
  struct Entry {
    GLuint texture = 0, framebuffer = 0, depth = 0;  // owned: a picture of parts
    GLuint shown = 0;
    int width = 0, height = 0;
    std::size_t signature = 0;
    bool rendered = false;
    bool used = false;
  };
  void release(Entry& e);

  std::map<const engine::UiElement*, Entry> entries_;
  int drawn_ = 0;
};

}  // namespace window
