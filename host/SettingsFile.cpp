/*
 * Reads optional settings objects from the assets folder and rejects keys outside a caller's list,
 * both reporting errors under the file's relative name.
 */
#include "host/SettingsFile.h"

#include "base/BoundedJson.h"
#include "engine/JsonFile.h"
#include "engine/SceneDataError.h"

namespace host {

std::optional<nlohmann::json> readSettingsFile(const std::filesystem::path& assets, const char* relative) {
  return engine::JsonFile::readIfPresent(assets / relative, relative, engine::JsonFile::Shape::Object);
}

void refuseUnknownKeys(const nlohmann::json& data, const char* file,
                       std::initializer_list<std::string_view> known) {
  // Only top-level keys are compared, exactly and case-sensitively; the first unknown one throws,
  // so later ones go unreported.
  for (const auto& [key, value] : data.items()) {
    bool found = false;
    for (auto k : known) found = found || k == key;
    if (!found) {
      throw engine::SceneDataError(file, engine::memberPointer("", key),
                                   "unknown setting \"" + base::excerptOfText(key) + "\"");
    }
  }
}

}  // namespace host
