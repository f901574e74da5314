#pragma once

#include <filesystem>

namespace engine {
class Graphics;
}

namespace host {

// config/graphics.json: the project's graphics quality levels, lowest first, and the level a run
// starts at. Absent, the engine's own list of six stands. Throws engine::SceneDataError naming the
// file, the place and the reason.
class GraphicsSettings {
 public:
  static constexpr const char* kFile = "config/graphics.json";
  static void load(const std::filesystem::path& assets, engine::Graphics& graphics);
};

}  // namespace host
