#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/Route.h"
#include "window/rendering/LandMesh.h"
#include "window/rendering/RenderQuality.h"

namespace window {

// What one frame of the land drew and left out.
struct LandStats {
  int chunks = 0;        // squares of terrain drawn
  int chunksCulled = 0;  // left out: beyond the far distance or outside the view
  int fineChunks = 0;    // of those drawn, the ones at every sample
  int roadPieces = 0;    // pieces of road drawn
  int triangles = 0;
  int drawCalls = 0;
  int builds = 0;  // how many times a route's meshes have been made and sent to the GPU, all told
};

// The textures the land draws with (GL names) and their repeats per metre.
struct LandTextures {
  GLuint ground = 0, water = 0;
  float groundScale = 1, waterScale = 1;
  std::array<GLuint, kRoadSurfaces> road{};
  std::array<float, kRoadSurfaces> roadScale{};
};

// Where this frame is seen from, and how much of the land it asks for.
struct LandView {
  glm::vec3 eye{0};
  std::array<glm::vec4, 6> planes{};  // the view's frustum, normalised, pointing in
  RenderQuality quality;
  // Round the bus, where the sun's shadows fall and the headlights shine: the land within `litReach`
  // of `litCentre` is drawn with the lit program in use, the rest with the plain one (`plain`, its
  // texture-repeat uniform `plainUvScale`), which spares the far land that work. 0: all of it with
  // the one in use.
  glm::vec3 litCentre{0};
  float litReach = 0;
  GLuint plain = 0;
  GLint plainUvScale = -1;
};

// Draws the land of the active levels' routes with the world's lit program: the road over the terrain
// (never fighting it for depth), the terrain in squares each drawn as finely as its distance asks and
// left out beyond the view, the land past the field's edge out to the haze, and then, see-through, the
// rivers' water. A route's vertices and indices go to the GPU once, the first frame it is drawn (the
// frame its level becomes active), and stay there while it is drawn; a route no longer drawn lets
// them go.
class LandRenderer {
 public:
  LandRenderer() = default;
  ~LandRenderer();
  LandRenderer(const LandRenderer&) = delete;
  LandRenderer& operator=(const LandRenderer&) = delete;

  // Draws one empty triangle in each of the ways the land is drawn, with the lit program in use: the
  // rasterizer makes its code for them now, when the window opens, and not in the frame a level
  // starts.
  void warmUp();
  // The routes of this frame, made ready to draw.
  void prepare(const std::vector<const engine::Route*>& routes);
  bool empty() const { return built_.empty(); }
  // The plain colour of the first route's land, for the far ground under the sky.
  glm::vec3 ground() const;

  // Expect the lit program in use with the frame's view, light and haze; `uvScale` is its
  // texture-repeat uniform.
  void drawSolid(const LandView& view, const LandTextures& textures, GLint uvScale);
  void drawWater(const LandTextures& textures, GLint uvScale);
  const LandStats& lastStats() const { return stats_; }

 private:
  struct Built {
    const engine::Route* route = nullptr;
    // What the route's data was when it was built: a route freed and another made at its address
    // is built anew.
    std::array<std::size_t, 6> shape{};
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<std::uint32_t> indices;  // kept to make up each frame's terrain list
    std::vector<TerrainChunk> chunks;
    IndexRange horizon, water;
    std::array<IndexRange, kRoadSurfaces> road;
    std::vector<RoadPiece> roadPieces;
    glm::vec3 ground{0};
    bool seen = false;
  };
  static std::array<std::size_t, 6> shapeOf(const engine::Route& route);
  // The land's vertex layout on the vertex array bound now.
  static void describeVertices();
  std::unique_ptr<Built> build(const engine::Route& route);
  static void release(Built& built);
  void drawRange(const IndexRange& range);

  std::vector<std::unique_ptr<Built>> built_;
  GLuint frameIbo_ = 0;
  std::vector<std::uint32_t> frameIndices_;
  LandStats stats_;
  int builds_ = 0;
};

}  // namespace window
