/*
 * Keeps the land of the routes in use on the GPU and draws the parts of it that a frame needs.
 * prepare matches the frame's routes against the built ones, builds the new and releases the rest;
 * drawSolid and drawWater then walk what it left. drawSolid gathers the visible road and terrain
 * from a CPU copy of the indices into one list per route and draws it in runs, while the horizon
 * and water come straight from the route's own index buffer. The stats restart in drawSolid and
 * drawWater adds to them, so a frame calls them in that order.
 */
#include "window/rendering/LandRenderer.h"

#include "window/rendering/MeshBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace window {

namespace {

// The world's water: a clear river blue, see-through enough to show its bed near the banks.
const glm::vec4 kWater{0.3f, 0.56f, 0.72f, 0.78f};

// The nearest distance from `eye` to a box.
float distanceTo(const glm::vec3& eye, const glm::vec3& low, const glm::vec3& high) {
  // The clamp gives the box's point closest to the eye, so an eye inside the box gets 0.
  return glm::length(glm::clamp(eye, low, high) - eye);
}

// Whether any of a box lies inside every plane of the view.
bool inView(const std::array<glm::vec4, 6>& planes, const glm::vec3& low, const glm::vec3& high) {
  for (const glm::vec4& p : planes) {
    // The corner furthest along the plane's inward normal: if even that lies behind the plane, the
    // whole box does. With normal (1, 0, 0) and w = -5, a box from x = 1 to 4 gives 4 - 5 = -1 and
    // is left out. A box just outside where two planes meet can still pass, which costs a draw but
    // loses nothing in view.
    const glm::vec3 farthest{p.x >= 0 ? high.x : low.x, p.y >= 0 ? high.y : low.y, p.z >= 0 ? high.z : low.z};
    if (glm::dot(glm::vec3(p), farthest) + p.w < 0) return false;
  }
  return true;
}

// The instance attributes the lit program reads, for one unplaced mesh of the given tint: they are
// not arrays here, so each draw takes these values.
void setInstance(const glm::vec4& tint) {
  // The model matrix takes four attribute slots, one a column; together these make the identity.
  // The values belong to the context and not to a vertex array, so one call holds for every route
  // drawn until the next.
  for (GLuint i = 0; i < 4; ++i) {
    glm::vec4 column(0.0f);
    column[static_cast<int>(i)] = 1.0f;
    glVertexAttrib4f(LitAttribute::kModel + i, column.x, column.y, column.z, column.w);
  }
  glVertexAttrib4f(LitAttribute::kTint, tint.r, tint.g, tint.b, tint.a);
  glVertexAttrib1f(LitAttribute::kGlow, 0.0f);
}

}  // namespace

LandRenderer::~LandRenderer() {
  // Built does not free its GL names itself, so they go here, while the context must still be
  // current.
  for (auto& b : built_) release(*b);
  if (frameIbo_) glDeleteBuffers(1, &frameIbo_);
}

void LandRenderer::release(Built& b) {
  glDeleteBuffers(1, &b.vbo);
  glDeleteBuffers(1, &b.ibo);
  glDeleteVertexArrays(1, &b.vao);
  b.vbo = b.ibo = b.vao = 0;
}

// Addresses, sizes and the bits of four sampled values, so the cost is the same however long the
// route is. The samples tell apart a new route whose arrays landed at the old addresses with the
// old sizes. Changing another height or position in place leaves the shape as it was, and the
// built mesh with it.
std::array<std::size_t, 6> LandRenderer::shapeOf(const engine::Route& route) {
  auto bits = [](float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return static_cast<std::size_t>(u);
  };
  const auto& heights = route.terrain.heights;
  const auto& positions = route.mesh.positions;
  return {reinterpret_cast<std::uintptr_t>(heights.data()),
          heights.size(),
          reinterpret_cast<std::uintptr_t>(positions.data()),
          positions.size() * 31 + route.road.size(),
          heights.empty() ? 0 : bits(heights[heights.size() / 2]) ^ (bits(heights.back()) << 1),
          positions.empty() ? 0 : bits(positions.back().x) ^ (bits(positions.front().z) << 1)};
}

void LandRenderer::describeVertices() {
  const auto stride = static_cast<GLsizei>(sizeof(LandVertex));
  auto attribute = [&](GLuint at, GLint size, GLenum type, std::size_t offset) {
    glEnableVertexAttribArray(at);
    // Records the buffer bound to GL_ARRAY_BUFFER in the bound vertex array, so both must be bound
    // before. Bytes are normalised: 127 in a normal and 255 in a colour both arrive as 1.0.
    glVertexAttribPointer(at, size, type, type == GL_FLOAT ? GL_FALSE : GL_TRUE, stride,
                          reinterpret_cast<void*>(offset));
  };
  attribute(LitAttribute::kPos, 3, GL_FLOAT, offsetof(LandVertex, x));
  attribute(LitAttribute::kNormal, 3, GL_BYTE, offsetof(LandVertex, nx));
  // Four bytes from r, so paint arrives as the colour's fourth component.
  attribute(LitAttribute::kColor, 4, GL_UNSIGNED_BYTE, offsetof(LandVertex, r));
  attribute(LitAttribute::kUv, 2, GL_FLOAT, offsetof(LandVertex, u));
}

void LandRenderer::warmUp() {
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // All three corners coincide, so the triangle has no area and touches no pixel.
  const LandVertex nothing[3]{};
  glBufferData(GL_ARRAY_BUFFER, sizeof nothing, nothing, GL_STATIC_DRAW);
  describeVertices();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  setInstance({1, 1, 1, 1});
  // First with the road's depth offset, then without it as the terrain is drawn, then blended for
  // water; the offset matches the one in drawSolid.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2.0f, -4.0f);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  setInstance(kWater);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Left off, the mask would also stop later solid draws and depth clears from writing depth.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
}

std::unique_ptr<LandRenderer::Built> LandRenderer::build(const engine::Route& route) {
  LandMesh mesh = buildLandMesh(route);
  auto b = std::make_unique<Built>();
  // Kept only to be compared in prepare; the route is not read through it later.
  b->route = &route;
  b->shape = shapeOf(route);
  glGenVertexArrays(1, &b->vao);
  glGenBuffers(1, &b->vbo);
  glGenBuffers(1, &b->ibo);
  glBindVertexArray(b->vao);
  glBindBuffer(GL_ARRAY_BUFFER, b->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(LandVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  // The vertex array remembers this binding, so it must be bound first and unbound before another
  // index buffer is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  describeVertices();
  glBindVertexArray(0);
  // Moved only now, since the upload above reads from them.
  b->indices = std::move(mesh.indices);
  b->chunks = std::move(mesh.chunks);
  b->horizon = mesh.horizon;
  b->water = mesh.water;
  b->road = mesh.road;
  b->roadPieces = std::move(mesh.roadPieces);
  b->ground = mesh.ground;
  ++builds_;
  return b;
}

// Marks what the frame uses and sweeps the rest: an empty list releases everything, and a route
// listed twice is built once. The pointers must not be null.
void LandRenderer::prepare(const std::vector<const engine::Route*>& routes) {
  for (auto& b : built_) b->seen = false;
  for (const engine::Route* route : routes) {
    const auto shape = shapeOf(*route);
    // A route whose data changed at the same address finds no match and is built anew; its old
    // entry stays unmarked and is swept below.
    auto found = std::find_if(built_.begin(), built_.end(),
                              [&](const auto& b) { return b->route == route && b->shape == shape; });
    if (found == built_.end()) {
      built_.push_back(build(*route));
      // push_back may move the storage, so the iterator is taken afresh.
      found = built_.end() - 1;
    }
    (*found)->seen = true;
  }
  for (auto it = built_.begin(); it != built_.end();) {
    if ((*it)->seen) {
      ++it;
      continue;
    }
    release(**it);
    it = built_.erase(it);
  }
}

// New routes join at the back, so the front is the one kept longest.
glm::vec3 LandRenderer::ground() const {
  return built_.empty() ? glm::vec3(0.47f, 0.55f, 0.42f) : built_.front()->ground;
}

void LandRenderer::drawRange(const IndexRange& range) {
  if (range.count == 0) return;
  // Reads the index buffer of the bound vertex array. The offset is in bytes: first = 300 starts
  // at byte 1200, and a count of 36 is 12 triangles.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::size_t>(range.first) * sizeof(std::uint32_t)));
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int>(range.count / 3);
}

void LandRenderer::drawSolid(const LandView& view, const LandTextures& textures, GLint uvScale) {
  stats_ = {};
  stats_.builds = builds_;
  if (built_.empty()) return;
  glActiveTexture(GL_TEXTURE0);
  setInstance({1, 1, 1, 1});
  const bool split = view.litReach > 0 && view.plain != 0;
  // A box only partly within the reach counts as near, so a piece goes whole to one program.
  auto nearBus = [&](const glm::vec3& low, const glm::vec3& high) {
    return !split || distanceTo(view.litCentre, low, high) < view.litReach;
  };
  GLint program = 0;
  // Remembered because the split switches programs; it is put back after each route, so the next
  // one starts with the lit program.
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  for (const auto& b : built_) {
    glBindVertexArray(b->vao);
    // One list for the frame: the road's pieces in view, each surface's together, then the squares
    // of terrain in view, each as finely as its distance asks; nearest first, so the depth test turns
    // away what lies behind before it is shaded. Those round the bus first, then the rest.
    struct Seen {
      float distance;
      std::size_t item, step;
    };
    struct Runs {
      std::array<IndexRange, kRoadSurfaces> road{};
      IndexRange terrain;
    };
    // Started afresh for each route, as indices count into that route's own vertices.
    frameIndices_.clear();
    std::array<Runs, 2> runs{};
    std::vector<Seen> seen;
    // At 0, every square would fall to the coarsest step.
    const float fine = std::max(view.quality.terrainFine, 1.0f);
    for (std::size_t pass = 0; pass < (split ? 2u : 1u); ++pass) {
      const bool wantNear = pass == 0;
      for (std::size_t s = 0; s < kRoadSurfaces; ++s) {
        seen.clear();
        for (std::size_t i = 0; i < b->roadPieces.size(); ++i) {
          const RoadPiece& p = b->roadPieces[i];
          if (p.surface != s) continue;
          // Both of a square's pieces ask by the square, so one of them is drawn, never both.
          const glm::vec2 eye{view.eye.x, view.eye.z};
          // Measured on the ground, from the eye to the square: with its corner at (64, 0) and the
          // eye at (30, 10), the nearest point is (64, 10), 34 m away. If roadFine is above 34 the
          // detailed piece is kept, otherwise the coarse one.
          const float square = glm::length(glm::clamp(eye, p.square, p.square + kRoadPieceSize) - eye);
          if ((square < view.quality.roadFine) == p.coarse) continue;
          if (split && nearBus(p.low, p.high) != wantNear) continue;
          const float d = distanceTo(view.eye, p.low, p.high);
          if (d > view.quality.farDistance || !inView(view.planes, p.low, p.high)) continue;
          seen.push_back({d, i, 0});
        }
        std::sort(seen.begin(), seen.end(),
                  [](const Seen& x, const Seen& y) { return x.distance < y.distance; });
        // Counts into the frame's list, not the route's own index buffer.
        runs[pass].road[s].first = static_cast<std::uint32_t>(frameIndices_.size());
        for (const Seen& v : seen) {
          ++stats_.roadPieces;
          const IndexRange& r = b->roadPieces[v.item].range;
          frameIndices_.insert(frameIndices_.end(), b->indices.begin() + r.first,
                               b->indices.begin() + r.first + r.count);
        }
        runs[pass].road[s].count =
            static_cast<std::uint32_t>(frameIndices_.size()) - runs[pass].road[s].first;
      }
      seen.clear();
      for (std::size_t i = 0; i < b->chunks.size(); ++i) {
        const TerrainChunk& c = b->chunks[i];
        if (split && nearBus(c.low, c.high) != wantNear) continue;
        const float d = distanceTo(view.eye, c.low, c.high);
        if (d > view.quality.farDistance || !inView(view.planes, c.low, c.high)) {
          ++stats_.chunksCulled;
          continue;
        }
        // The limits double: with fine = 100, a square 50 m off gets step 0, 150 m step 1, 250 m
        // step 2 and 450 m step 3.
        std::size_t step = 0;
        while (step + 1 < kTerrainSteps.size() && d >= fine * static_cast<float>(1 << step)) ++step;
        // Raises the step to at least this setting, so 1 turns a near square's step 0 into 1; the
        // next line keeps it within the table.
        step = std::max(step, static_cast<std::size_t>(std::max(view.quality.terrainCoarsest, 0)));
        step = std::min(step, kTerrainSteps.size() - 1);
        seen.push_back({d, i, step});
      }
      std::sort(seen.begin(), seen.end(),
                [](const Seen& x, const Seen& y) { return x.distance < y.distance; });
      runs[pass].terrain.first = static_cast<std::uint32_t>(frameIndices_.size());
      for (const Seen& s : seen) {
        const IndexRange& r = b->chunks[s.item].steps[s.step];
        frameIndices_.insert(frameIndices_.end(), b->indices.begin() + r.first,
                             b->indices.begin() + r.first + r.count);
        ++stats_.chunks;
        if (s.step == 0) ++stats_.fineChunks;
      }
      runs[pass].terrain.count = static_cast<std::uint32_t>(frameIndices_.size()) - runs[pass].terrain.first;
    }
    GLint scale = uvScale;
    if (!frameIndices_.empty()) {
      if (!frameIbo_) glGenBuffers(1, &frameIbo_);
      // This replaces the route's own index buffer in its vertex array, so the horizon and the
      // water bind theirs again before drawing.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, frameIbo_);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(frameIndices_.size() * sizeof(std::uint32_t)),
                   frameIndices_.data(), GL_STREAM_DRAW);
      for (std::size_t pass = 0; pass < (split ? 2u : 1u); ++pass) {
        if (pass == 1) {
          // Uniforms belong to a program, so the location to set changes with it.
          glUseProgram(view.plain);
          scale = view.plainUvScale;
        }
        // The road pulled a little toward the eye in depth: the ground under it is laid a hair below
        // its surface and would show through it in patches far off.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.0f, -4.0f);
        for (std::size_t s = 0; s < kRoadSurfaces; ++s) {
          if (runs[pass].road[s].count == 0) continue;
          glBindTexture(GL_TEXTURE_2D, textures.road[s]);
          glUniform1f(scale, textures.roadScale[s]);
          drawRange(runs[pass].road[s]);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindTexture(GL_TEXTURE_2D, textures.ground);
        glUniform1f(scale, textures.groundScale);
        drawRange(runs[pass].terrain);
      }
    }
    // With nothing in view the passes above were skipped and the lit program is still in use; the
    // horizon is drawn even then.
    if (split) {
      glUseProgram(view.plain);
      scale = view.plainUvScale;
    }
    glBindTexture(GL_TEXTURE_2D, textures.ground);
    glUniform1f(scale, textures.groundScale);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->ibo);
    drawRange(b->horizon);
    glUseProgram(static_cast<GLuint>(program));
  }
  glBindVertexArray(0);
}

// Blending and depth writes are the caller's to set, and the texture goes to the active unit,
// which drawSolid makes unit 0.
void LandRenderer::drawWater(const LandTextures& textures, GLint uvScale) {
  if (built_.empty()) return;
  setInstance(kWater);
  glBindTexture(GL_TEXTURE_2D, textures.water);
  glUniform1f(uvScale, textures.waterScale);
  for (const auto& b : built_) {
    if (b->water.count == 0) continue;
    glBindVertexArray(b->vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->ibo);
    drawRange(b->water);
  }
  glBindVertexArray(0);
}

}  // namespace window
