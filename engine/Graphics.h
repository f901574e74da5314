#pragma once

#include <map>
#include <string>
#include <string_view>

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
  int qualityLevel = 2;
  static constexpr int kQualityLevels = 6;
  void setQualityLevel(int level);

  Material& material(std::string_view name);
  const Material* findMaterial(std::string_view name) const;

 private:
  std::map<std::string, Material, std::less<>> materials_;
};

}  // namespace engine
