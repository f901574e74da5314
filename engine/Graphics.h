#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Material {
  std::string name;
  std::string mainTexture;
  std::map<std::string, std::string, std::less<>> textures;  // further textures by property name
};

// A shared material named in scene data; game code finds it through Graphics::material.
struct MaterialRef {
  std::string name;
  friend bool operator==(const MaterialRef&, const MaterialRef&) = default;
};

// Rendering settings and shared materials that game code may change.
class Graphics {
 public:
  // The project's quality levels, lowest first (config/graphics.json); a window honours the level.
  Graphics();
  const std::vector<std::string>& qualityLevels() const { return qualityLevels_; }
  // An empty list is refused: there is always a level to be at. The level is held within the list.
  bool setQualityLevels(std::vector<std::string> names, int level);

  int qualityLevel() const { return qualityLevel_; }
  // Held within the list, as a renderer would take only a level it has.
  void setQualityLevel(int level);

  Material& material(std::string_view name);
  const Material* findMaterial(std::string_view name) const;

 private:
  std::vector<std::string> qualityLevels_;
  int qualityLevel_ = 2;
  std::map<std::string, Material, std::less<>> materials_;
};

}  // namespace engine
