/*
 * Reads the optional graphics settings and applies them in one call at the end. The list of names
 * and the start level begin as what the engine already has, and each key in the file replaces its
 * part after validation. A throw at any point therefore leaves the graphics as they were.
 */
#include "host/GraphicsSettings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/BoundedJson.h"
#include "engine/Graphics.h"
#include "engine/SceneDataError.h"
#include "host/SettingsFile.h"

namespace host {

void GraphicsSettings::load(const std::filesystem::path& assets, engine::Graphics& graphics) {
  auto data = readSettingsFile(assets, kFile);
  if (!data) return;
  refuseUnknownKeys(*data, kFile, {"qualityLevels", "startLevel"});
  // Starting from the engine's own names lets a file with only startLevel be checked against them.
  std::vector<std::string> names = graphics.qualityLevels();
  if (auto levels = data->find("qualityLevels"); levels != data->end()) {
    if (!levels->is_array() || levels->empty()) {
      throw engine::SceneDataError(
          kFile, "/qualityLevels",
          "expected a list of at least one level's name, found " + base::excerptOf(*levels));
    }
    names.clear();
    for (std::size_t i = 0; i < levels->size(); ++i) {
      const auto& name = (*levels)[i];
      if (!name.is_string() || name.get<std::string>().empty()) {
        throw engine::SceneDataError(kFile, "/qualityLevels/" + std::to_string(i),
                                     "expected a level's name, found " + base::excerptOf(name));
      }
      // A level is chosen by its place in the list, but shown by its name: two alike cannot be told apart.
      const auto same = std::find(names.begin(), names.end(), name.get<std::string>());
      // For "Low", "High", "Low" the error points at /qualityLevels/2 and says the name is level 0
      // already.
      if (same != names.end()) {
        throw engine::SceneDataError(kFile, "/qualityLevels/" + std::to_string(i),
                                     "\"" + base::excerptOfText(*same) + "\" is level " +
                                         std::to_string(same - names.begin()) + " already");
      }
      names.push_back(name.get<std::string>());
    }
  }
  int level = graphics.qualityLevel();
  if (auto start = data->find("startLevel"); start != data->end()) {
    // The type test comes first because get would throw its own error on a string. The range is
    // compared as long long, before the narrowing to int below: with three names, 0 to 2 pass,
    // while -1 and 3 are refused.
    if (!start->is_number_integer() || start->get<long long>() < 0 ||
        start->get<long long>() >= static_cast<long long>(names.size())) {
      throw engine::SceneDataError(kFile, "/startLevel",
                                   "expected the index of one of the " + std::to_string(names.size()) +
                                       " quality levels, found " + base::excerptOf(*start));
    }
    level = start->get<int>();
  }
  graphics.setQualityLevels(std::move(names), level);
}

}  // namespace host
