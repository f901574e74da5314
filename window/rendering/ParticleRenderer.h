#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "window/rendering/GlProgram.h"
#include "window/rendering/RenderQuality.h"
#include "window/rendering/RoadEffects.h"

namespace engine {
struct Route;
class SceneObject;
}  // namespace engine

namespace window {

// Where the frame is seen from and when, for what is drawn after the world's objects.
struct EffectsView {
  glm::mat4 view{1.0f};            // world to eye
  glm::mat4 viewProjection{1.0f};  // world to clip
  glm::vec3 eye{0};
  float fieldOfView = 60.0f;  // degrees, up and down
  int height = 720;           // pixels the world is drawn in, up and down
  double now = 0;             // game seconds
};

// What the last frame drew of the effects.
struct EffectsStats {
  int particles = 0;
  int trackSegments = 0;
  int snowflakes = 0;
  int drawCalls = 0;
};

// Draws what the wheels throw up, the exhaust, the wheels' tracks and the snow falling in a snowy
// level, after the world's objects and land: each kind in one instanced draw of quads, tested against
// the depth the world left but writing none, blended softly. The buses and the traffic are noted as
// the world gathers its objects; the simulation is RoadEffects'. The snowfall needs no state: each
// flake's place is worked out from its number and the time, in a box that moves with the camera.
class ParticleRenderer {
 public:
  ParticleRenderer() = default;
  ~ParticleRenderer();
  ParticleRenderer(const ParticleRenderer&) = delete;
  ParticleRenderer& operator=(const ParticleRenderer&) = delete;

  // Builds the programs and draws nothing once in each way the effects are drawn, so that the
  // rasterizer makes its code for them now and not in the frame they first show.
  bool init(std::string& problem);
  // The frame's gathering starts: nothing noted yet.
  void begin();
  // An object the frame draws, with its place in the world: a bus (a car controller on a body) or a
  // traffic car (tagged "Traffic"); anything else is passed over.
  void note(const engine::SceneObject& object, const glm::mat4& world);
  // After the world's objects, with the depth they left: moves the effects on to `view.now` and
  // draws them.
  void draw(const EffectsView& view, const RenderQuality& quality,
            const std::vector<const engine::Route*>& routes);

  // Off: nothing is simulated or drawn (for benchmarks to weigh the effects).
  void setEnabled(bool enabled) { enabled_ = enabled; }
  const EffectsStats& lastStats() const { return stats_; }
  const RoadEffects& effects() const { return effects_; }

 private:
  // What each instance of a draw reads, as the GPU has it.
  struct ParticleInstance {
    float place[4];  // the middle, and the size across
    std::uint8_t color[4];
  };
  struct TrackInstance {
    float from[4];  // the start, and the width
    float to[4];    // the end, and when it was laid
    std::uint8_t color[4];
  };
  void uploadTracks();

  GlProgram particleProgram_, trackProgram_, snowProgram_;
  GLuint corners_ = 0;  // the quad's four corners, shared
  GLuint particleVao_ = 0, particleVbo_ = 0, trackVao_ = 0, trackVbo_ = 0, snowVao_ = 0;
  std::size_t particleRoom_ = 0, trackRoom_ = 0;   // instances the buffers hold
  std::uint64_t tracksSent_ = 0;                   // of the tracks laid, those sent to the GPU
  std::vector<ParticleInstance> particleStaging_;  // one frame's particles on their way up
  std::vector<TrackInstance> trackStaging_;
  std::vector<VehicleSample> vehicles_;
  std::vector<MoverSample> movers_;
  RoadEffects effects_;
  EffectsStats stats_;
  bool enabled_ = true;
};

}  // namespace window
