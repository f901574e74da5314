#pragma once

#include <string>
#include <vector>

#include "base/NameTable.h"
#include "engine/Math.h"
#include "engine/OperationArg.h"

namespace engine {

enum class UiKind { Panel, Text, Image, Button, Minimap };

inline constexpr base::NameTable<UiKind, 5> kUiKindNames{{{
    {UiKind::Panel, "panel"},
    {UiKind::Text, "text"},
    {UiKind::Image, "image"},
    {UiKind::Button, "button"},
    {UiKind::Minimap, "minimap"},
}}};

enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight, Stretch };

inline constexpr base::NameTable<Anchor, 10> kAnchorNames{{{
    {Anchor::TopLeft, "top-left"},
    {Anchor::Top, "top"},
    {Anchor::TopRight, "top-right"},
    {Anchor::Left, "left"},
    {Anchor::Center, "center"},
    {Anchor::Right, "right"},
    {Anchor::BottomLeft, "bottom-left"},
    {Anchor::Bottom, "bottom"},
    {Anchor::BottomRight, "bottom-right"},
    {Anchor::Stretch, "stretch"},
}}};

// A button press runs operations of components by name, as set in the scene data.
struct BoundCall {
  std::string objectPath;  // object carrying the component, from the scene root
  std::string className;
  std::string operation;
  OperationArg arg;
};

// A picture the window makes of the scene's own things and draws in the element (a garage choice shown
// as the part it puts on the bus). Either 3D objects: each object at a path of `show` is drawn
// whatever its own active flag, its children as theirs say, seen from `yaw` degrees round the up axis
// (0 looks at the side that faces +z, 90 at the one facing +x) and `pitch` degrees above, framing a
// sphere of `reach` metres round the middle of `centre` (0: `centre`'s own size). Or a texture
// (`texture`, as the world's textures are named) laid flat.
struct UiThumbnail {
  std::vector<std::string> show;
  std::string centre;
  float yaw = 30.0f;
  float pitch = 20.0f;
  float reach = 0.0f;
  std::string texture;
  bool any() const { return !show.empty() || !texture.empty(); }
};

// What a minimap element shows: the road of the level in play round the object at `centre` (the bus, or
// the driver on foot), `metres` across, turned so that the way that object faces is up; and the place
// it points to, the object at `target` (the next marker), shown on the map's rim when it lies beyond
// it. Both by scene path; game code moves them from stage to stage, an empty one shows nothing.
struct UiMinimap {
  std::string centre;
  std::string target;
  float metres = 300.0f;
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
  // The chosen one of its group (a setting, a part), and the look a key or controller focus takes:
  // the window draws it outlined and lit. Game code and scene data set it; nothing else reads it.
  bool selected = false;
  // A locked choice (a level not yet open): while the button is not interactable, a tap on it is
  // answered on screen with a shake and the padlock, and runs nothing.
  bool lockedShake = false;
  UiThumbnail thumbnail;
  UiMinimap minimap;  // a minimap's only
  std::vector<BoundCall> onClick;
  // Calls made while a finger holds the button: when it goes down, and when it lets go.
  std::vector<BoundCall> onPress;
  std::vector<BoundCall> onRelease;

  float fillAmount() const { return fillAmount_; }
  // The image holds its fill within 0 to 1, whatever it is given.
  void setFillAmount(float amount);

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace engine
