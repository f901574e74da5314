#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class UiKind { Panel, Text, Image, Button };

enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight, Stretch };

// A button press runs operations of components by name, as set in the scene data.
struct BoundCall {
  std::string objectPath;  // object carrying the component, from the scene root
  std::string className;
  std::string operation;
  enum class Arg { None, Int, Text } argKind = Arg::None;
  int intArg = 0;
  std::string textArg;
};

// What a renderer needs to draw a UI element and what game code reads and writes on it.
class UiElement {
 public:
  UiKind kind = UiKind::Panel;
  Rect rect;
  Anchor anchor = Anchor::Center;
  Color color;
  std::string text;
  int fontSize = 24;
  std::string sprite;
  bool interactable = true;
  std::vector<BoundCall> onClick;

  float fillAmount() const { return fillAmount_; }
  // The image holds its fill within 0 to 1, whatever it is given.
  void setFillAmount(float amount);

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace engine
