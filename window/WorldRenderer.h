#pragma once

#include <GLES3/gl3.h>

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Shape.h"
#include "window/GlProgram.h"

namespace engine {
class SceneManager;
class SceneObject;
}  // namespace engine

namespace window {

// Where the world is seen from this frame.
struct ViewPoint {
  glm::vec3 eye{0, 10, -20};
  glm::vec3 forward{0, -0.4f, 0.9f};
  glm::vec3 up{0, 1, 0};
  bool fromScene = false;  // an object of the scene is the camera
};

// Draws the 3D world of the loaded scenes: the sky with its horizon, then every active object's
// visual lit by one sun and the sky's ambient light, fading into haze with distance; see-through
// visuals after the solid ones, farthest first. The camera is the scene's active camera object
// (an object whose name ends in "Camera": it looks along its +z), else a view of the whole scene.
// Needs the GL context current.
class WorldRenderer {
 public:
  WorldRenderer() = default;
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  bool init(std::string& problem);
  void draw(engine::SceneManager& scenes, int width, int height);
  const ViewPoint& lastView() const { return view_; }

 private:
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
  };
  struct Item {
    const Mesh* mesh;
    glm::mat4 model;
    engine::Color color;
    float distance;
  };
  using MeshKey = std::tuple<int, float, float, float>;

  const Mesh& mesh(const engine::Visual& visual);
  void collect(const engine::SceneObject& object, const glm::mat4& parent);
  ViewPoint chooseView() const;

  GlProgram lit_;
  GlProgram sky_;
  GLuint skyVao_ = 0;
  std::map<MeshKey, Mesh> meshes_;
  std::vector<Item> items_;
  const engine::SceneObject* camera_ = nullptr;
  glm::mat4 cameraModel_{1.0f};
  glm::vec3 boundsMin_{0}, boundsMax_{0};
  bool anyBounds_ = false;
  ViewPoint view_;
};

}  // namespace window
