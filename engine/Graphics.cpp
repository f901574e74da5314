/*
 * Keeps the quality level inside a replaceable list of names and creates shared materials on first
 * request.
 */
#include "engine/Graphics.h"

#include <algorithm>

namespace engine {

Graphics::Graphics() : qualityLevels_{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"} {}

bool Graphics::setQualityLevels(std::vector<std::string> names, int level) {
  if (names.empty()) return false;
  qualityLevels_ = std::move(names);
  setQualityLevel(level);
  return true;
}

void Graphics::setQualityLevel(int level) {
  // With six names, 9 becomes 5 and -1 becomes 0. The upper bound needs a non-empty list, hence
  // the refusal in setQualityLevels.
  qualityLevel_ = std::clamp(level, 0, static_cast<int>(qualityLevels_.size()) - 1);
}

Material& Graphics::material(std::string_view name) {
  auto it = materials_.find(name);
  if (it == materials_.end())
    it = materials_.emplace(std::string(name), Material{std::string(name), {}, {}}).first;
  // Map entries do not move, so this reference survives later additions.
  return it->second;
}

const Material* Graphics::findMaterial(std::string_view name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : &it->second;
}

}  // namespace engine
