#include "engine/ShapeReader.h"

#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

void readVisual(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"shape", "size", "color", "texture", "material", "wheel", "detail", "taper"});
  Visual v;
  v.shape = in.word("shape", kShapeNames, Shape::Box);
  v.size = in.size(v.shape);
  v.color = in.color("color", v.color);
  v.texture = in.read<std::string>("texture", "");
  v.material = in.read<std::string>("material", "");
  if (in.has("material") && !ctx.materialDeclared(v.material))
    in.failAt("material", "no material \"" + v.material + "\" in the scene's materials");
  v.wheel = in.word("wheel", kWheelRoleNames, WheelRole::None);
  v.detail = in.read<int>("detail", 0);
  v.taper = in.within("taper", 0, 0, 1, "a taper is 0 (straight) to 1 (a cone)");
  if (v.taper > 0 && v.shape != Shape::Cylinder) in.failAt("taper", "only a cylinder narrows");
  if (v.detail < 0) in.failAt("detail", "the lowest quality level is 0 or more");
  object.visual = v;
}

}  // namespace engine
