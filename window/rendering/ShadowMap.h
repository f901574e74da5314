#pragma once

#include <GLES3/gl3.h>

#include <glm/glm.hpp>
#include <string>

#include "window/rendering/GlProgram.h"

namespace window {

// The sun's shadows round one point (the bus): a square depth map seen from the sun, `reach` metres
// either side of the point, which the lit program reads to leave out the sun where something stands
// between. The map's grid is fixed to the world and moves by whole texels, so the edges of shadows
// stand still as the point moves; a depth texture compared as it is read, which GLES 3.0 and WebGL 2
// both have, filtered over four texels to soften the edge.
class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  bool init(std::string& problem);
  // The sun's view and projection of the square round `centre`, in clip space: `toSun` is the way
  // to the sun (unit length), `size` the map's texels across. Its place is snapped to whole texels.
  static glm::mat4 lightViewProjection(const glm::vec3& centre, const glm::vec3& toSun, float reach,
                                       int size);

  // Binds the map (made or remade at `size` texels) as the framebuffer, cleared, with the depth
  // program in use and the light's matrix set; the casters are then drawn with the program's
  // `aPos` (0) and `aModel` (4 to 7) attributes. Returns the matrix from the world to the map's
  // texture coordinates and depth, for the lit program.
  glm::mat4 begin(const glm::vec3& centre, const glm::vec3& toSun, float reach, int size);
  GLuint texture() const { return texture_; }
  int size() const { return size_; }

 private:
  void release();

  GlProgram depth_;
  GLuint texture_ = 0, framebuffer_ = 0;
  int size_ = 0;
};

}  // namespace window
