/*
 * Turns a settings file into field overrides on the engine. load walks the classes and their
 * fields, resolves both names in the registry, and passes each value through check before handing
 * it over. check first limits list lengths, then decodes the value into a throwaway component, so
 * a wrong type fails here rather than when a scene loads. A JSON pointer is built up along the way
 * so that every error names its exact place.
 */
#include "host/FieldSettings.h"

#include "base/BoundedJson.h"
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/JsonFile.h"
#include "engine/SceneDataError.h"

namespace host {

using nlohmann::json;

void FieldSettings::load(const std::filesystem::path& file, const engine::ClassRegistry& registry,
                         engine::Engine& engine) {
  const std::string name = file.string();
  const json data = engine::JsonFile::read(file, name);
  if (!data.is_object()) {
    throw engine::SceneDataError(name, "", "expected an object of classes, found " + base::excerptOf(data));
  }
  for (auto cls = data.begin(); cls != data.end(); ++cls) {
    const std::string at = engine::memberPointer("", cls.key());
    const engine::ClassInfo* info = registry.find(cls.key());
    if (!info) {
      throw engine::SceneDataError(name, at,
                                   "unknown component class \"" + base::excerptOfText(cls.key()) + "\"");
    }
    if (!cls->is_object()) throw engine::SceneDataError(name, at, "expected an object of field values");
    for (auto f = cls->begin(); f != cls->end(); ++f) {
      const std::string where = engine::memberPointer(at, f.key());
      const engine::FieldInfo* field = info->field(f.key());
      if (!field) {
        throw engine::SceneDataError(name, where,
                                     cls.key() + " has no field \"" + base::excerptOfText(f.key()) + "\"");
      }
      // Checked before the override, so a refused value never reaches the engine. Values earlier
      // in the file have been handed over by then; the throw does not take them back.
      check(registry, *info, *field, f.value(), name, where);
      engine.overrideField(info->name, field->name, f.value());
    }
  }
}

// Walks arrays and objects at every depth, adding each index or key to the place, so a long list
// nested in the second entry of a field is reported under that field's "/1". A list of 256 entries
// passes, one of 257 throws; objects have no limit on their own size.
void FieldSettings::refuseLongLists(const json& value, const std::string& file, const std::string& where) {
  if (value.is_array()) {
    if (value.size() > kMaxListLength) {
      throw engine::SceneDataError(file, where,
                                   "a list of " + std::to_string(value.size()) +
                                       " entries; settings take at most " + std::to_string(kMaxListLength));
    }
    for (std::size_t i = 0; i < value.size(); ++i)
      refuseLongLists(value[i], file, where + "/" + std::to_string(i));
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      refuseLongLists(it.value(), file, engine::memberPointer(where, it.key()));
    }
  }
}

void FieldSettings::check(const engine::ClassRegistry& registry, const engine::ClassInfo& info,
                          const engine::FieldInfo& field, const json& value, const std::string& file,
                          const std::string& where) {
  // Comes before decoding, so an overlong list is refused without building its entries.
  refuseLongLists(value, file, where);
  // A scratch component, never placed on an object: decoding only fills its members. Reference
  // fixups are dropped with the context, unrun.
  std::unique_ptr<engine::Component> scratch = registry.create(info);
  engine::LoadContext ctx(file, [](std::string_view) { return nullptr; });
  field.decode(scratch.get(), value, ctx, where);
  // A class-wide field was just set for real: give every class its start values back.
  if (field.isStatic) registry.resetStatics();
}

}  // namespace host
