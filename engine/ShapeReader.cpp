/*
 * Turns a scene object's visual data into a Visual, checking the keys, number ranges and material
 * name on the way. The result is built in a local value and stored on the object as the last step.
 */
#include "engine/ShapeReader.h"

#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// The numbers of a visual, and why a level needs no others.
constexpr NumberRange kVisualRanges[] = {
    {"size", 0.001, 2e5, "m", "a millimetre to the whole 200 km of a level across"},
    {"taper", 0, 1, "", "0 is straight, 1 a cone"},
    {"glow", 0, 1, "", "0 is lit by the sun, 1 shines at full brightness"},
    {"detail", 0, 8, "", "the lowest quality level that draws it; the window has a few"},
};

}  // namespace

void readVisual(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"shape", "size", "color", "texture", "material", "wheel", "detail", "taper", "glow"});
  Visual v;
  v.shape = in.word("shape", kShapeNames, Shape::Box);
  // The shape has to be read first, since how the size is read depends on it.
  v.size = in.size(v.shape, rangeOf(kVisualRanges, "size"));
  v.color = in.color("color", v.color);
  v.texture = in.read<std::string>("texture", "");
  v.material = in.read<std::string>("material", "");
  // Leaving the material out is fine; a name that is given must be declared, even an empty one.
  if (in.has("material") && !ctx.materialDeclared(v.material))
    in.failAt("material", "no material \"" + v.material + "\" in the scene's materials");
  v.wheel = in.word("wheel", kWheelRoleNames, WheelRole::None);
  v.detail = in.integer(rangeOf(kVisualRanges, "detail"), 0);
  v.taper = in.number(rangeOf(kVisualRanges, "taper"), 0);
  v.glow = in.number(rangeOf(kVisualRanges, "glow"), 0);
  // Box is the default, so a taper of 0.5 with no shape given is reported too.
  if (v.taper > 0 && v.shape != Shape::Cylinder) in.failAt("taper", "only a cylinder narrows");
  object.visual = v;
}

}  // namespace engine
