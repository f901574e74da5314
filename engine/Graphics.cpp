#include "engine/Graphics.h"

#include <algorithm>

namespace engine {

void Graphics::setQualityLevel(int level) {
  qualityLevel = std::clamp(level, 0, kQualityLevels - 1);
}

Material& Graphics::material(std::string_view name) {
  auto it = materials_.find(name);
  if (it == materials_.end())
    it = materials_.emplace(std::string(name), Material{std::string(name), {}, {}}).first;
  return it->second;
}

const Material* Graphics::findMaterial(std::string_view name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : &it->second;
}

}  // namespace engine
