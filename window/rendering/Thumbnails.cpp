/*
 * Keeps one cached picture for each UI element that asks for one, keyed by the element's address.
 * A call to prepare marks the entries still wanted, has the world renderer redraw those that need
 * it, and then sweeps out the rest. Afterwards find only looks up what prepare left, so prepare
 * has to run first in a frame. An entry owns its framebuffer, depth buffer and colour texture,
 * while the texture it shows is either that one or one borrowed from the world renderer.
 */
#include "window/rendering/Thumbnails.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "window/rendering/WorldRenderer.h"

namespace window {

Thumbnails::~Thumbnails() {
  for (auto& [ui, e] : entries_) release(e);
}

// Resets the whole entry, its signature and used mark included, so a caller that keeps the entry
// must set used again or the sweep drops it.
void Thumbnails::release(Entry& e) {
  if (e.framebuffer) glDeleteFramebuffers(1, &e.framebuffer);
  if (e.depth) glDeleteRenderbuffers(1, &e.depth);
  if (e.texture) glDeleteTextures(1, &e.texture);
  e = Entry{};
}

ScreenRect Thumbnails::box(const PlacedUi& p, float scale, bool labelled) {
  const ScreenRect& r = p.rect;
  if (p.ui->kind != engine::UiKind::Button) return r;
  // The button's face above its lip, inside its rim; a label takes the lower part.
  const float lip = std::max(2.0f, 6.0f * scale);
  const float rim = std::max(2.0f, 8.0f * scale);
  // At scale 1 a 200 by 200 button has a rim of 8 and a lip of 6, so its face is 184 by 178, or
  // about 117 high with a label.
  ScreenRect face{r.x + rim, r.y + rim, std::max(r.width - 2 * rim, 0.0f),
                  std::max(r.height - lip - 2 * rim, 0.0f)};
  if (labelled) face.height *= kPictureShare;
  return face;
}

bool Thumbnails::labelled(const PlacedUi& p, float scale) {
  return p.ui->kind == engine::UiKind::Button && !p.ui->text.empty() && p.rect.height >= 110.0f * scale;
}

void Thumbnails::prepare(const std::vector<PlacedUi>& placed, float scale, engine::SceneManager& scenes,
                         WorldRenderer& world) {
  for (auto& [ui, e] : entries_) e.used = false;
  GLint framebuffer = 0;
  GLint viewport[4] = {0, 0, 0, 0};
  bool saved = false;  // the framebuffer and viewport to go back to
  bool bound = false;  // another framebuffer was bound since
  for (const PlacedUi& p : placed) {
    const engine::UiThumbnail& t = p.ui->thumbnail;
    if (!t.any()) continue;
    Entry& e = entries_[p.ui];
    e.used = true;
    if (!t.texture.empty()) {
      // A world texture is the world renderer's; only where it is shown is kept here.
      if (e.framebuffer) release(e);
      e.used = true;
      e.shown = world.textureNamed(scenes, t.texture);
      e.rendered = false;
      continue;
    }
    PartsView view;
    for (const std::string& path : t.show) {
      if (const engine::SceneObject* o = scenes.findObject(path); o && !o->destroyed())
        view.show.push_back(o);
    }
    view.centre = scenes.findObject(t.centre);
    if (view.centre && view.centre->destroyed()) view.centre = nullptr;
    view.yaw = t.yaw;
    view.pitch = t.pitch;
    view.reach = t.reach;
    const ScreenRect where = box(p, scale, labelled(p, scale));
    // Rounded before multiplying, so movements of less than a pixel seldom change the size and
    // force new textures.
    const int width = static_cast<int>(std::lround(where.width)) * kSupersample;
    const int height = static_cast<int>(std::lround(where.height)) * kSupersample;
    // The entry keeps its own texture and framebuffer here, and only stops showing them.
    if (view.show.empty() || width <= 0 || height <= 0) {
      e.shown = 0;
      continue;
    }
    // Asked once, before the first bind below, so that the caller's state is what gets restored.
    if (!saved) {
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
      glGetIntegerv(GL_VIEWPORT, viewport);
      saved = true;
    }
    // Storage made by glTexStorage2D can't be resized, so another size needs a new texture.
    if (!e.framebuffer || e.width != width || e.height != height) {
      bound = true;
      release(e);
      e.used = true;
      glGenTextures(1, &e.texture);
      glBindTexture(GL_TEXTURE_2D, e.texture);
      // A full chain down to one texel: a longer side of 368 gives 1 + floor(8.52) = 9 levels.
      const int levels =
          1 + static_cast<int>(std::floor(std::log2(static_cast<float>(std::max(width, height)))));
      glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glGenRenderbuffers(1, &e.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
      glGenFramebuffers(1, &e.framebuffer);
      glBindFramebuffer(GL_FRAMEBUFFER, e.framebuffer);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.texture, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, e.depth);
      e.width = width;
      e.height = height;
    }
    const GLuint target = e.framebuffer;
    if (world.drawParts(scenes, view, width, height, e.signature,
                        [target] { glBindFramebuffer(GL_FRAMEBUFFER, target); })) {
      bound = true;
      ++drawn_;
      // The smaller levels still hold the old picture until they are rebuilt from the new one.
      glBindTexture(GL_TEXTURE_2D, e.texture);
      glGenerateMipmap(GL_TEXTURE_2D);
    }
    e.shown = e.texture;
    e.rendered = true;
  }
  if (bound) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.used) {
      ++it;
    } else {
      // The key is not followed here, so the element itself may already be gone.
      release(it->second);
      it = entries_.erase(it);
    }
  }
}

Thumbnails::Picture Thumbnails::find(const engine::UiElement& ui) const {
  auto it = entries_.find(&ui);
  if (it == entries_.end()) return {};
  return {it->second.shown, it->second.rendered};
}

}  // namespace window
