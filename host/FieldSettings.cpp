#include "runner/FieldSettings.h"

#include <fstream>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/SceneDataError.h"

namespace runner {

using nlohmann::json;

void FieldSettings::load(const std::filesystem::path& file, const engine::ClassRegistry& registry,
                         engine::Engine& engine) {
  const std::string name = file.string();
  std::ifstream in(file);
  if (!in) throw engine::SceneDataError(name, "", "cannot open the file");
  json data;
  try {
    data = json::parse(in);
  } catch (const json::parse_error& e) {
    throw engine::SceneDataError(name, "byte " + std::to_string(e.byte),
                                 std::string("not valid JSON: ") + e.what());
  }
  if (!data.is_object()) {
    throw engine::SceneDataError(name, "", "expected an object of classes, found " + data.dump());
  }
  for (auto cls = data.begin(); cls != data.end(); ++cls) {
    const std::string at = "/" + cls.key();
    const engine::ClassInfo* info = registry.find(cls.key());
    if (!info) throw engine::SceneDataError(name, at, "unknown component class \"" + cls.key() + "\"");
    if (!cls->is_object()) throw engine::SceneDataError(name, at, "expected an object of field values");
    for (auto f = cls->begin(); f != cls->end(); ++f) {
      const std::string where = at + "/" + f.key();
      const engine::FieldInfo* field = info->field(f.key());
      if (!field) throw engine::SceneDataError(name, where, cls.key() + " has no field \"" + f.key() + "\"");
      check(registry, *info, *field, f.value(), name, where);
      engine.overrideField(info->name, field->name, f.value());
    }
  }
}

void FieldSettings::check(const engine::ClassRegistry& registry, const engine::ClassInfo& info,
                          const engine::FieldInfo& field, const json& value, const std::string& file,
                          const std::string& where) {
  // A scratch component, never placed on an object: decoding only fills its members. Reference
  // fixups are dropped with the context, unrun.
  std::unique_ptr<engine::Component> scratch = registry.create(info);
  engine::LoadContext ctx(file, [](std::string_view) { return nullptr; });
  field.decode(scratch.get(), value, ctx, where);
  // A class-wide field was just set for real: give every class its start values back.
  if (field.isStatic) registry.resetStatics();
}

}  // namespace runner
