#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Shape.h"
#include "window/rendering/FollowCameraRig.h"
#include "window/rendering/GlProgram.h"
#include "window/rendering/LandRenderer.h"
#include "window/rendering/ParticleRenderer.h"
#include "window/rendering/RenderQuality.h"
#include "window/rendering/ShadowMap.h"
#include "window/rendering/SkyLight.h"

namespace engine {
class BusTable;
class SceneManager;
class SceneObject;
struct VehicleController;
}  // namespace engine

namespace window {

// A picture of some of the scene's objects alone (a garage choice: the bus with one roof on it): the
// objects drawn whatever their own active flags (their children as theirs say), seen from `yaw` and
// `pitch` degrees, framing a sphere of `reach` metres round the middle of `centre` (0: its own size).
struct PartsView {
  std::vector<const engine::SceneObject*> show;
  const engine::SceneObject* centre = nullptr;
  float yaw = 30.0f, pitch = 20.0f, reach = 0.0f;
};

// Where the world is seen from this frame.
struct ViewPoint {
  glm::vec3 eye{0, 10, -20};
  glm::vec3 forward{0, -0.4f, 0.9f};
  glm::vec3 up{0, 1, 0};
  float fieldOfView = 60.0f;
  const engine::SceneObject* camera = nullptr;  // the scene's camera object, when one draws
};

// What the last frame cost, for benchmarks and tests.
struct WorldStats {
  int drawCalls = 0;
  int objects = 0;  // visuals drawn
  int culled = 0;   // visuals left out by distance, view or quality level
  int triangles = 0;
  int shadowCasters = 0;  // visuals drawn into the sun's shadow map (0 on the blob's levels)
  int glowing = 0;        // visuals drawn shining by themselves
  bool beams = false;     // a bus's headlights lit the road ahead
  LandStats land;         // the routes' terrain, road and water (their draws and triangles counted above too)
};

// Draws the 3D world of the loaded scenes: the sky with its horizon, then every active object's
// visual lit by one sun and the sky's light, textured and fading into haze with distance, and the
// land of each active route (LandRenderer); see-through visuals and water after the solid ones,
// farthest first. Objects of one mesh and texture go in
// one instanced draw, so a level of many trees costs a handful of draw calls.
//
// The light is the active level's hour (SkyLight: noon where no level is). From the quality levels
// with a shadow map the sun's shadows fall round the bus (ShadowMap), below them a blob lies under
// it. A visual's glow shows its own colour, unlit and hardly hazed; a vehicle's "Headlights" glow in
// the evening and throw beams onto what lies ahead, its "BrakeLights" glow while it brakes (and dimly
// in the evening, as tail lights).
//
// The camera is the active camera part (engine/Camera.h) of the highest priority; without one, a
// view of the whole scene. A follow camera is moved by its rig (FollowCameraRig), which keeps it out
// of the active static colliders and above the routes' land. Needs the GL context current.
class WorldRenderer {
 public:
  WorldRenderer() = default;
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  bool init(std::string& problem);
  // Draws nothing, once, in every way the world is drawn, so that the rasterizer makes its code now
  // rather than in the frame a level starts. Most of a tenth of a second on the software rasterizer,
  // so the renderer asks for it after the first frame is out, not before it.
  void warmUp();
  void draw(engine::SceneManager& scenes, int width, int height);
  // The objects of `view` alone, on a see-through background, with no sky and no haze, into the
  // framebuffer `target` binds; the frame's view and figures are left as the last world draw had
  // them. `signature` is what was drawn the last time (0 for never): when the picture would come out
  // the same, nothing is bound or drawn and false is returned; else it is drawn and `signature` says
  // what it shows.
  bool drawParts(engine::SceneManager& scenes, const PartsView& view, int width, int height,
                 std::size_t& signature, const std::function<void()>& target);
  // The GL texture the world draws by that name, made if need be (0 for a name no texture has).
  // Its alpha says how much an object's colour tints it, not how see-through it is.
  GLuint textureNamed(engine::SceneManager& scenes, const std::string& name);
  const ViewPoint& lastView() const { return view_; }
  const WorldStats& lastStats() const { return stats_; }
  // The wheels' dirt, the exhaust, the tracks and the snowfall, drawn after the world's objects.
  ParticleRenderer& effects() { return effects_; }
  // The quality settings of the scenes' engine at its current level.
  static RenderQuality qualityOf(engine::SceneManager& scenes);

 private:
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    float radius = 0;   // of a sphere round the mesh, for culling
    glm::vec3 half{0};  // of the box round the mesh, in its own axes
  };
  struct Texture {
    GLuint id = 0;
    float uvScale = 1;  // texture repeats per unit of the mesh's coordinates
    bool fit = false;
  };
  struct Instance {
    glm::mat4 model;
    glm::vec4 color;
    float glow;
  };
  struct Item {
    const Mesh* mesh;
    const Texture* texture;
    Instance instance;
    float distance;
    bool caster;  // may cast the sun's shadow: not the ground's planes, the road or a far hill
  };
  // What a vehicle's part is for: lit by the hour or by the brake.
  enum class Lamp { None, Head, Brake };
  struct LampItem {
    std::size_t item;
    std::size_t vehicle;  // in vehicles_
    Lamp lamp;
  };
  struct VehicleSeen {
    const engine::SceneObject* object;
    const engine::VehicleController* controller;
    glm::mat4 model;
  };
  // How the lit program is set for a draw: its light, its haze, and the frame's shadows and beams.
  struct LitSetup {
    SkyLight sky;
    float fogStart = 0, fogEnd = 0;
    bool shadows = false, beams = false;
  };
  using MeshKey = std::tuple<int, float, float, float, float, bool>;

  // Whether a visual is drawn as a unit mesh scaled to its size rather than a mesh of its own size.
  static bool stretches(const engine::Visual& visual);
  const Mesh& mesh(const engine::Visual& visual, bool fit);
  // Made once per name; a bus livery (busN_gate) from the engine's bus table.
  const Texture& texture(const std::string& name, const engine::BusTable& buses);
  const Texture& textureOf(const engine::Visual& visual, engine::SceneManager& scenes);
  // `ownFlags`: an object is drawn by its own active flag, not its place in the hierarchy (a part
  // pictured alone, under a parent that is off).
  void collect(const engine::SceneObject& object, const glm::mat4& parent,
               const engine::VehicleController* vehicle, bool ownFlags = false, Lamp lamp = Lamp::None);
  void addVisual(const engine::SceneObject& object, const glm::mat4& model, Lamp lamp = Lamp::None);
  // The lamps of the vehicles met lit by the hour and the brake, and the beams of the headlights
  // nearest the eye; true when there are beams.
  bool lightLamps();
  // The vehicle the frame is about: the one the camera follows, else the nearest to the eye.
  const VehicleSeen* focus() const;
  // The casters round the bus into the shadow map; false when the frame has none to cast.
  bool drawShadows();
  ViewPoint chooseView();
  // `world`: the frame's world, with the sky and the routes' land; else a picture of parts alone.
  void drawBatches(std::vector<Item>& items, bool world = true);
  LandTextures landTextures();
  // The lit program of `setup`'s kind in use with its uniforms for this frame's view.
  void useLit(const LitSetup& setup);
  // The sky where no solid object is: after them, on the far plane, under the see-through ones.
  void drawSky();

  // The lit program by what it adds: [shadows][beams].
  GlProgram litPrograms_[2][2];
  const GlProgram* lit_ = &litPrograms_[0][0];
  GlProgram sky_;
  GLuint skyVao_ = 0, instanceVbo_ = 0, shadowVbo_ = 0, white_ = 0;
  ShadowMap shadowMap_;
  glm::mat4 shadowMatrix_{1.0f};
  SkyLight light_;
  std::vector<LampItem> lamps_;
  std::vector<VehicleSeen> vehicles_;
  // Round the bus, where the shadows fall and the beams shine: what lies further off is drawn with
  // the plain lit program (0: everything with the one in use).
  glm::vec3 litCentre_{0};
  float litReach_ = 0;
  std::array<glm::vec3, 2> beamAt_{};
  glm::vec3 beamDirection_{0, 0, 1};
  LandRenderer land_;
  ParticleRenderer effects_;
  bool warmedUp_ = false;
  std::vector<const engine::Route*> routes_;  // of the active levels, this frame
  std::array<glm::vec4, 6> planes_{};         // the frame's view frustum
  std::map<MeshKey, Mesh> meshes_;
  std::map<std::string, Texture, std::less<>> textures_;
  engine::SceneManager* scenes_ = nullptr;
  std::vector<Item> items_;
  std::vector<const engine::SceneObject*> cameras_;
  std::vector<CameraObstacle> obstacles_;  // the active static colliders, this frame
  FollowCameraRig rig_;
  glm::vec3 boundsMin_{0}, boundsMax_{0};
  bool anyBounds_ = false;
  glm::vec3 groundColour_{0.47f, 0.55f, 0.42f};
  float groundArea_ = 0;
  RenderQuality quality_;
  float minRadiusPerMetre_ = 0;  // below this radius for each metre away a visual is too small to draw
  glm::mat4 viewProjection_{1.0f};
  ViewPoint view_;
  WorldStats stats_;
};

}  // namespace window
