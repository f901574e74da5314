/*
 * Keeps the focused UI target by its path, so the focus can outlast a fresh list of targets. offer
 * takes each new list and places the focus on a main action when a new panel appears or the
 * focused target is gone; move and step shift it from there. Shifting it clears placed_, so later
 * offers leave it alone until one of those two things happens.
 */
#include "engine/UiFocus.h"

#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace {

float centreX(const Rect& r) {
  return r.x + r.width / 2;
}
float centreY(const Rect& r) {
  return r.y + r.height / 2;
}

}  // namespace

const UiFocus::Target* UiFocus::find(const std::string& path) const {
  for (const Target& t : targets_) {
    if (t.path == path) return &t;
  }
  return nullptr;
}

// A way back is taken only when these panels offer nothing else. If they hold no target at all, it
// asks again with an empty set, which lets every panel through and so ends the recursion.
std::string UiFocus::mainAction(const std::set<std::string>& panels) const {
  const Target* first = nullptr;
  for (const Target& t : targets_) {
    if (!panels.empty() && !panels.contains(t.panel)) continue;
    if (!t.wayBack) return t.path;
    if (!first) first = &t;
  }
  if (first) return first->path;
  return panels.empty() || targets_.empty() ? std::string() : mainAction({});
}

// The last offered target in an opened panel decides, climbing to the outermost opened panel
// around it. The slash test keeps neighbours apart: "menu/list" is inside "menu", "menubar" is
// not.
std::set<std::string> UiFocus::topmost(const std::set<std::string>& opened) const {
  const auto inside = [](const std::string& panel, const std::string& outer) {
    return panel == outer ||
           (panel.size() > outer.size() && panel.starts_with(outer) && panel[outer.size()] == '/');
  };
  std::string top;
  for (const Target& t : targets_) {
    if (!opened.contains(t.panel)) continue;
    std::string outer = t.panel;
    for (const std::string& other : opened) {
      if (other.size() < outer.size() && inside(t.panel, other)) outer = other;
    }
    top = outer;
  }
  std::set<std::string> out;
  for (const std::string& panel : opened) {
    if (inside(panel, top)) out.insert(panel);
  }
  return out;
}

void UiFocus::offer(std::vector<Target> targets) {
  targets_ = std::move(targets);
  std::set<std::string> panels, opened;
  for (const Target& t : targets_) {
    panels.insert(t.panel);
    // Compares with the previous offer's panels, so panels_ may be replaced only after this loop.
    if (!panels_.contains(t.panel)) opened.insert(t.panel);
  }
  panels_ = std::move(panels);
  if (!opened.empty()) {
    placedFor_ = topmost(opened);
  } else if (!find(current_)) {
    placedFor_.clear();
  } else if (!placed_) {
    // A focus that was moved and still exists stays; one placed here is worked out again, so a
    // main action offered later can take it.
    return;
  }
  placed_ = true;
  current_ = mainAction(placedFor_);
}

void UiFocus::move(Direction direction) {
  const Target* from = find(current_);
  if (!from) return;
  const float x0 = centreX(from->rect), y0 = centreY(from->rect);
  // Within 45 degrees of the way asked first; only when none lies there, anything on that side.
  for (const bool cone : {true, false}) {
    const Target* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (const Target& t : targets_) {
      if (&t == from) continue;
      const float dx = centreX(t.rect) - x0, dy = centreY(t.rect) - y0;
      float along = 0, across = 0;
      switch (direction) {
        case Direction::Left:
          along = -dx, across = dy;
          break;
        case Direction::Right:
          along = dx, across = dy;
          break;
        case Direction::Up:
          along = -dy, across = dx;
          break;
        case Direction::Down:
          along = dy, across = dx;
          break;
      }
      // Half a pixel is no step that way: buttons in one row have centres level to a rounding.
      if (along < 0.5f || (cone && std::abs(across) > along)) continue;
      // Sideways distance counts double: 100 right and level scores 100, 60 right and 30 down
      // scores 120, so the level one wins. Ties keep the earlier target.
      const float score = along + 2 * std::abs(across);
      if (score < bestScore) {
        bestScore = score;
        best = &t;
      }
    }
    if (best) {
      current_ = best->path;
      placed_ = false;
      return;
    }
  }
}

void UiFocus::step(bool backwards) {
  if (targets_.empty()) return;
  const auto count = static_cast<long>(targets_.size());
  long at = -1;
  for (long i = 0; i < count; ++i) {
    if (targets_[static_cast<std::size_t>(i)].path == current_) at = i;
  }
  if (at < 0) {
    current_ = mainAction({});
    return;
  }
  // Adding count keeps the remainder from going negative: back from 0 among 4 gives (-1 + 4) % 4 =
  // 3.
  const long next = ((at + (backwards ? -1 : 1)) % count + count) % count;
  current_ = targets_[static_cast<std::size_t>(next)].path;
  placed_ = false;
}

}  // namespace engine
