#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// The key and controller focus over the UI's buttons: which one Enter, Space or a controller's A
// presses, moved by direction or in turn. The window says each frame which buttons can take it and
// where they are on the screen (the active, interactable buttons no panel covers, in drawing order);
// this keeps the focus on one of them by path, as a button may go with a scene change between frames.
//
// The first focus of a panel is its main action: the first of its buttons in drawing order that is
// not one of its ways back, so a panel that opens takes the focus to its own main button (of the
// panels that open at once, the one drawn on top), and a focus whose button has gone goes to the main
// action of what is left.
class UiFocus {
 public:
  enum class Direction { Left, Right, Up, Down };

  struct Target {
    std::string path;
    // The nearest object above it with a panel, by path: what opens and closes with it.
    std::string panel;
    Rect rect;  // on the screen, y down
    // A way back: never a panel's first focus while it has another button.
    bool wayBack = false;
  };

  // The buttons that can take the focus this frame. A panel not among last frame's takes the focus
  // to its main action, as does a focus whose button is no longer there; a focus not moved since it
  // was put there follows that main action as more of its panel's buttons come out from under others.
  void offer(std::vector<Target> targets);
  // The nearest button that way, by the distance along it and (twice) across it, from where the focus
  // is: one within 45 degrees of the way asked if there is one, else any on that side; none there
  // leaves it where it is.
  void move(Direction direction);
  // The next button in drawing order (the one before, backwards), round from the last to the first.
  void step(bool backwards);

  // The button with the focus, by path; empty when no button can take it.
  const std::string& current() const { return current_; }
  const std::vector<Target>& targets() const { return targets_; }

  // Whether it is drawn: from the first key or controller use that moves or presses it until a
  // finger or the mouse goes down. Whoever drives it decides.
  bool shown = false;

 private:
  const Target* find(const std::string& path) const;
  // The main action of the panels in `panels`, or of every target when there is none of theirs.
  std::string mainAction(const std::set<std::string>& panels) const;
  // Of panels opening at once, the one on top with those inside it: the outermost panel whose buttons
  // are drawn last.
  std::set<std::string> topmost(const std::set<std::string>& opened) const;

  std::vector<Target> targets_;
  std::set<std::string> panels_;
  std::string current_;
  // The focus is where its panels' main action was when they opened, not moved since: it follows the
  // main action while the screen settles (a button coming out from under a loading panel).
  bool placed_ = false;
  std::set<std::string> placedFor_;
};

}  // namespace engine
