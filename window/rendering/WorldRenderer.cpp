#include "window/rendering/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "window/rendering/MeshBuilder.h"
#include "window/rendering/MipChain.h"
#include "window/rendering/TextureBuilder.h"

namespace window {

namespace {

// As far out as the nearest camera allows (the cab view sits just ahead of the windscreen): the
// depth buffer then still tells a road from the ground under it a few hundred metres off.
constexpr float kNear = 0.8f;

// Attribute places: the mesh's own, then the instance's model matrix (four columns), colour and glow.
constexpr GLuint kPos = LitAttribute::kPos, kNormal = LitAttribute::kNormal, kColor = LitAttribute::kColor,
                 kUv = LitAttribute::kUv, kModel = LitAttribute::kModel, kTint = LitAttribute::kTint,
                 kGlow = LitAttribute::kGlow;

// The headlights' beams: how far they reach, how wide they open (the cosines of the angle off their
// axis where they fade out and where they are full) and how bright and warm they are.
constexpr float kBeamReach = 38.0f;
const glm::vec2 kBeamCone{0.84f, 0.95f};
const glm::vec3 kBeamColour{1.0f, 0.9f, 0.72f};

// Lit per corner: the faces are flat, so a corner's light is its face's, and the software rasterizer
// the game must run on shades each pixel with one texture read and the haze. With SHADOWS the sun's
// share is kept apart and each pixel asks the shadow map for it; with BEAMS each pixel adds the
// headlights' light by where it lies in their cones.
const char* kLitVertex = R"(
uniform mat4 uViewProjection;
uniform float uUvScale;
uniform vec3 uSun;
uniform vec3 uSunColour;
uniform vec3 uAmbientBelow;
uniform vec3 uAmbientAbove;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aTint;
layout(location = 9) in float aGlow;
out vec3 vColor;
out vec2 vUv;
out float vAlpha;
out float vGlow;
out vec3 vLight;
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
// The place on the shadow map, and how much of the sun's colour the face takes.
out highp vec4 vShadow;
#endif
#ifdef BEAMS
uniform vec3 uBeamDirection;
out highp vec3 vWorld;
out float vFacing;
#endif
void main() {
  vec4 world = aModel * vec4(aPos, 1.0);
  // The model is a turn times a scale (a unit mesh stretched to its size): dividing by the squared
  // scale turns the normal as the inverse transpose would.
  vec3 scale2 = vec3(dot(aModel[0].xyz, aModel[0].xyz), dot(aModel[1].xyz, aModel[1].xyz),
                     dot(aModel[2].xyz, aModel[2].xyz));
  vec3 n = normalize(mat3(aModel) * (aNormal / scale2));
  // Sky light from above, a little warm bounce from below, and the sun; a glowing thing its own
  // colour whatever the light.
  vec3 ambient = mix(mix(uAmbientBelow, uAmbientAbove, n.y * 0.5 + 0.5), vec3(1.0), aGlow);
  float sun = max(dot(n, uSun), 0.0) * (1.0 - aGlow);
  vLight = ambient + uSunColour * sun;
#ifdef SHADOWS
  vShadow = vec4((uShadowMatrix * world).xyz, sun);
#endif
#ifdef BEAMS
  vWorld = world.xyz;
  // Faces turned toward the lamps take their light, faces turned away little of it; the ground,
  // which they skim, about half.
  vFacing = clamp(0.55 - dot(n, uBeamDirection) * 0.6, 0.0, 1.0) * (1.0 - aGlow);
#endif
  vColor = mix(aColor.rgb, aTint.rgb, aColor.a);
  vAlpha = aTint.a;
  vGlow = aGlow;
  vUv = aUv * uUvScale;
  gl_Position = uViewProjection * world;
}
)";

const char* kLitFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec3 uHorizon;
uniform float uFogStart;
uniform float uFogEnd;
in vec3 vColor;
in vec2 vUv;
in float vAlpha;
in float vGlow;
out vec4 fragColor;
in vec3 vLight;
#ifdef SHADOWS
uniform mediump sampler2DShadow uShadowMap;
uniform highp vec3 uSunColour;
in highp vec4 vShadow;
// The sun's light taken away where the map says something stands between: its four nearest texels
// compared, and nothing shaded toward its edge, where the map gives out.
vec3 shaded() {
  vec2 edge = abs(vShadow.xy * 2.0 - 1.0);
  float off = max(edge.x, edge.y);
  // Most of the picture lies off the map: those pixels read nothing.
  if (off >= 1.0) return vLight;
  float dark = (1.0 - textureLod(uShadowMap, vShadow.xyz, 0.0)) * (1.0 - smoothstep(0.8, 1.0, off));
  return vLight - uSunColour * (vShadow.w * dark);
}
#endif
#ifdef BEAMS
uniform highp vec3 uBeamAt[2];
uniform highp vec3 uBeamDirection;
uniform highp float uBeamFade;
uniform vec2 uBeamCone;
uniform vec3 uBeamColour;
in highp vec3 vWorld;
in float vFacing;
vec3 beams() {
  // Beyond their reach (most of the picture) nothing more is worked out.
  highp vec3 first = vWorld - uBeamAt[0];
  if (dot(first, first) * uBeamFade >= 1.0) return vec3(0.0);
  float sum = 0.0;
  for (int i = 0; i < 2; ++i) {
    highp vec3 d = vWorld - uBeamAt[i];
    highp float d2 = dot(d, d);
    float along = dot(d, uBeamDirection) * inversesqrt(d2);
    sum += smoothstep(uBeamCone.x, uBeamCone.y, along) * clamp(1.0 - d2 * uBeamFade, 0.0, 1.0);
  }
  return uBeamColour * (sum * vFacing);
}
#endif
void main() {
  vec4 tex = texture(uTexture, vUv);
#ifdef SHADOWS
  vec3 light = shaded();
#else
  vec3 light = vLight;
#endif
#ifdef BEAMS
  light += beams();
#endif
  // The texture's alpha says how much the object's colour tints it.
  vec3 lit = mix(tex.rgb, tex.rgb * vColor, tex.a) * light;
  // The haze by the distance along the view, which the rasterizer has at hand as 1 / w; a light
  // shines through most of it.
  float haze = clamp((1.0 / gl_FragCoord.w - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0);
  fragColor = vec4(mix(lit, uHorizon, haze * haze * (1.0 - 0.85 * vGlow)), vAlpha);
}
)";

// One triangle over the whole screen; each pixel finds its view ray and colours the sky above the
// horizon and the far ground below it.
const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  // The view ray through each corner; between corners it varies linearly, so each pixel gets its own.
  vec4 near = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vRay = far.xyz / far.w - near.xyz / near.w;
  // On the far plane: drawn after the world, it colours only what nothing covers.
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 300 es
// High: the view ray is hundreds of metres long, and its squared length overflows half floats, which
// would leave the whole sky the horizon's colour.
precision highp float;
uniform vec3 uSkyTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSun;
uniform vec3 uSunGlow;
in vec3 vRay;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  vec3 color;
  if (dir.y >= 0.0) {
    color = mix(uHorizon, uSkyTop, sqrt(dir.y));
    float sun = max(dot(dir, uSun), 0.0);
    color += uSunGlow * (smoothstep(0.9985, 0.9992, sun) * 0.8 + sun * sun * sun * 0.12);
  } else {
    color = mix(uHorizon, uGround, min(1.0, -dir.y * 8.0));
  }
  fragColor = vec4(color, 1.0);
}
)";

glm::mat4 placeOf(const engine::SceneObject& object) {
  const engine::Vec3 p = object.position();
  const engine::Quat q = engine::Quat::fromEuler(object.rotation());
  glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z));
  // The engine's quaternion and glm's share the formulas; only the member order differs.
  const engine::Vec3 x = q.rotate({1, 0, 0}), y = q.rotate({0, 1, 0}), z = q.rotate({0, 0, 1});
  glm::mat4 r(1.0f);
  r[0] = glm::vec4(x.x, x.y, x.z, 0);
  r[1] = glm::vec4(y.x, y.y, y.z, 0);
  r[2] = glm::vec4(z.x, z.y, z.z, 0);
  return m * r;
}

glm::mat4 worldOf(const engine::SceneObject& object) {
  glm::mat4 m = placeOf(object);
  for (const engine::SceneObject* p = object.parent(); p && p->parent(); p = p->parent()) m = placeOf(*p) * m;
  return m;
}

glm::vec3 vec(engine::Vec3 v) {
  return {v.x, v.y, v.z};
}

// The six planes of a view's frustum, normalised, their normals pointing in.
std::array<glm::vec4, 6> frustumOf(const glm::mat4& vp) {
  const glm::vec4 r0 = glm::row(vp, 0), r1 = glm::row(vp, 1), r2 = glm::row(vp, 2), r3 = glm::row(vp, 3);
  std::array<glm::vec4, 6> planes{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

}  // namespace

WorldRenderer::~WorldRenderer() {
  for (auto& [key, m] : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }
  for (auto& [name, t] : textures_) {
    if (t.id != white_) glDeleteTextures(1, &t.id);
  }
  if (white_) glDeleteTextures(1, &white_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (shadowVbo_) glDeleteBuffers(1, &shadowVbo_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
}

bool WorldRenderer::init(std::string& problem) {
  for (int shadows = 0; shadows < 2; ++shadows) {
    for (int beams = 0; beams < 2; ++beams) {
      const std::string defines = std::string("#version 300 es\n") + (shadows ? "#define SHADOWS 1\n" : "") +
                                  (beams ? "#define BEAMS 1\n" : "");
      const std::string vertex = defines + kLitVertex, fragment = defines + kLitFragment;
      if (!litPrograms_[shadows][beams].build(vertex.c_str(), fragment.c_str(), problem)) return false;
    }
  }
  if (!sky_.build(kSkyVertex, kSkyFragment, problem)) return false;
  if (!shadowMap_.init(problem)) return false;
  if (!effects_.init(problem)) return false;
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &shadowVbo_);
  // Untextured visuals sample plain white that takes all of their colour.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // What a level's land needs made ready before a level starts: its textures (no bus's livery among
  // them), and the rasterizer's code for the ways it is drawn (warmUp, after the first frame).
  const engine::BusTable none;
  for (const char* name : {"ground", "water", "road_asphalt", "road_gravel", "road_dirt", "road_snow"})
    texture(name, none);
  return true;
}

void WorldRenderer::warmUp() {
  if (warmedUp_) return;
  warmedUp_ = true;
  // The rasterizer makes its code for a program the first time it draws with it in a given state, a
  // pause long enough to be felt when a level starts; so each way the world is drawn is drawn once
  // now, with nothing in it: the shadow map's depth, then each lit program on the land and on an
  // instanced mesh, solid and see-through, reading a shadow map.
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  const engine::Visual cube{};
  const Mesh& box = mesh(cube, false);
  const Instance nothing{glm::mat4(0.0f), glm::vec4(1.0f), 0.0f};
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof nothing, &nothing, GL_STREAM_DRAW);
  auto drawBox = [&](GLsizei stride) {
    glBindVertexArray(box.vao);
    for (GLuint i = 0; i < 4; ++i)
      glVertexAttribPointer(kModel + i, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(i * sizeof(glm::vec4)));
    glVertexAttribPointer(kTint, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Instance, color)));
    glVertexAttribPointer(kGlow, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Instance, glow)));
    glDrawElementsInstanced(GL_TRIANGLES, box.count, GL_UNSIGNED_INT, nullptr, 1);
    glBindVertexArray(0);
  };
  shadowMap_.begin(glm::vec3(0), glm::vec3(0, 1, 0), 10.0f, 16);
  drawBox(static_cast<GLsizei>(sizeof(Instance)));
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap_.texture());
  // Sampled as the land's and the scenery's tiled textures are (the rasterizer's code is made for a
  // way of sampling, too).
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture("ground", engine::BusTable{}).id);
  for (int shadows = 0; shadows < 2; ++shadows) {
    for (const GlProgram& program : litPrograms_[shadows]) {
      glUseProgram(program.id());
      glUniform1i(program.uniform("uTexture"), 0);
      if (shadows) glUniform1i(program.uniform("uShadowMap"), 1);
      land_.warmUp();
      glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
      glEnable(GL_DEPTH_TEST);
      drawBox(static_cast<GLsizei>(sizeof(Instance)));
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      drawBox(static_cast<GLsizei>(sizeof(Instance)));
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
  }
  glUseProgram(0);
}

RenderQuality WorldRenderer::qualityOf(engine::SceneManager& scenes) {
  const engine::Graphics& graphics = scenes.sceneRoot().engine().graphics();
  return renderQualityOf(graphics.qualityLevel(), static_cast<int>(graphics.qualityLevels().size()));
}

bool WorldRenderer::stretches(const engine::Visual& visual) {
  // Round shapes and untextured boxes and wedges look the same stretched from one unit mesh, so
  // trees, rocks and posts of every size share one mesh and one draw. A capsule's ends stay round
  // only at its own size, a road's dashes and a tiled texture keep their length in metres.
  switch (visual.shape) {
    case engine::Shape::Sphere:
    case engine::Shape::Cylinder:
      return true;
    case engine::Shape::Box:
    case engine::Shape::Ramp:
    case engine::Shape::Plane:
      return visual.texture.empty() && visual.material.empty();
    case engine::Shape::Capsule:
    case engine::Shape::Road:
      return false;
  }
  return false;
}

const WorldRenderer::Mesh& WorldRenderer::mesh(const engine::Visual& sized, bool fit) {
  engine::Visual visual = sized;
  if (stretches(sized)) visual.size = {1, sized.shape == engine::Shape::Plane ? 0.0f : 1.0f, 1};
  const MeshKey key{
      static_cast<int>(visual.shape), visual.size.x, visual.size.y, visual.size.z, visual.taper, fit};
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second;
  const MeshData data = buildMesh(visual, fit);
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  auto attribute = [&](GLuint at, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(at);
    glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
  };
  attribute(kPos, 3, offsetof(MeshVertex, x));
  attribute(kNormal, 3, offsetof(MeshVertex, nx));
  attribute(kColor, 4, offsetof(MeshVertex, r));
  attribute(kUv, 2, offsetof(MeshVertex, u));
  // The instance attributes live in the shared instance buffer; each batch points them at its part.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (GLuint i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(kModel + i);
    glVertexAttribDivisor(kModel + i, 1);
  }
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(data.indices.size());
  m.radius = 0.5f * glm::length(glm::vec3(visual.size.x, visual.size.y, visual.size.z));
  m.half = 0.5f * glm::vec3(visual.size.x, visual.size.y, visual.size.z);
  return meshes_.emplace(key, m).first->second;
}

const WorldRenderer::Texture& WorldRenderer::texture(const std::string& name, const engine::BusTable& buses) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  Texture t{white_, 1.0f, false};
  TextureData data;
  if (!name.empty() && buildTexture(name, data, buses)) {
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    uploadMipmapped(data.width, data.height, data.rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = data.fit ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t.fit = data.fit;
    t.uvScale = data.fit ? 1.0f : 1.0f / data.repeat;
  }
  return textures_.emplace(name, t).first->second;
}

const WorldRenderer::Texture& WorldRenderer::textureOf(const engine::Visual& visual,
                                                       engine::SceneManager& scenes) {
  engine::Engine& engine = scenes.sceneRoot().engine();
  if (!visual.material.empty()) {
    const engine::Material* material = engine.graphics().findMaterial(visual.material);
    if (material && !material->mainTexture.empty()) return texture(material->mainTexture, engine.buses());
  }
  return texture(visual.texture, engine.buses());
}

void WorldRenderer::addVisual(const engine::SceneObject& object, const glm::mat4& model, Lamp lamp) {
  const engine::Visual& visual = *object.visual;
  if (visual.detail > quality_.detail) {
    ++stats_.culled;
    return;
  }
  const Texture& tex = textureOf(visual, *scenes_);
  const Mesh& m = mesh(visual, tex.fit);
  const engine::Color c = visual.color;
  const bool flat = visual.shape == engine::Shape::Plane;
  const glm::mat4 drawn = stretches(visual)
                              ? glm::scale(model, {visual.size.x, flat ? 1.0f : visual.size.y, visual.size.z})
                              : model;
  // The ground's planes, the road and the far hills only take shadows: cast from so wide a thing
  // they would lie over everything round the bus.
  constexpr float kWidestCaster = 24.0f;
  const bool caster = visual.shape != engine::Shape::Plane && visual.shape != engine::Shape::Road &&
                      c.a >= 0.999f &&
                      std::max({visual.size.x, visual.size.y, visual.size.z}) < kWidestCaster;
  if (lamp != Lamp::None && !vehicles_.empty()) lamps_.push_back({items_.size(), vehicles_.size() - 1, lamp});
  items_.push_back(
      {&m, &tex, {drawn, {c.r, c.g, c.b, c.a}, std::clamp(visual.glow, 0.0f, 1.0f)}, 0.0f, caster});
  const glm::vec3 at(model[3]);
  boundsMin_ = anyBounds_ ? glm::min(boundsMin_, at) : at;
  boundsMax_ = anyBounds_ ? glm::max(boundsMax_, at) : at;
  anyBounds_ = true;
  if (visual.shape == engine::Shape::Plane && visual.size.x * visual.size.z > groundArea_) {
    // The far ground under the horizon takes the colour of the widest plane: grass, snow, a floor.
    groundArea_ = visual.size.x * visual.size.z;
    groundColour_ = glm::vec3(c.r, c.g, c.b) * 0.9f;
  }
  // A soft shadow under the bus: the footprint of its body, darker in the middle.
  if (quality_.shadows && quality_.shadowMap == 0 && object.vehicle && visual.shape == engine::Shape::Box) {
    static const engine::Visual kShadow{engine::Shape::Plane, {1, 0, 1}, {}, {}, {}, {}, 0, 0};
    const Mesh& plane = mesh(kShadow, false);
    const glm::vec3 centre(model[3]);
    glm::vec3 forward(model[2]);
    forward.y = 0;
    const float yaw = std::atan2(forward.x, forward.z);
    for (float grow : {1.15f, 1.0f}) {
      glm::mat4 s =
          glm::translate(glm::mat4(1.0f), {centre.x, centre.y - visual.size.y / 2 + 0.04f, centre.z});
      s = glm::rotate(s, yaw, {0, 1, 0});
      s = glm::scale(s, {visual.size.x * grow, 1, visual.size.z * grow * 1.02f});
      items_.push_back({&plane, &texture("", engine::BusTable{}), {s, {0, 0, 0, 0.22f}, 0.0f}, 0.0f, false});
    }
  }
}

void WorldRenderer::collect(const engine::SceneObject& object, const glm::mat4& parent,
                            const engine::VehicleController* vehicle, bool ownFlags, Lamp lamp) {
  if (!(ownFlags ? object.activeSelf() : object.activeInHierarchy())) return;
  glm::mat4 model = parent * placeOf(object);
  if (object.vehicle) {
    vehicle = &*object.vehicle;
    vehicles_.push_back({&object, vehicle, model});
  }
  if (vehicle && lamp == Lamp::None) {
    if (object.name() == "Headlights") lamp = Lamp::Head;
    if (object.name() == "BrakeLights") lamp = Lamp::Brake;
  }
  if (object.visual) {
    glm::mat4 drawn = model;
    if (vehicle && object.visual->wheel != engine::WheelRole::None) {
      // Steer about the bus's up axis at the wheel, then roll about the wheel's own axle (its y).
      const float steer = object.visual->wheel == engine::WheelRole::Front ? vehicle->steerAngle : 0.0f;
      drawn = parent * glm::translate(glm::mat4(1.0f), vec(object.position()));
      drawn = glm::rotate(drawn, steer, {0, 1, 0});
      drawn = drawn * glm::mat4(glm::mat3(placeOf(object))) *
              glm::rotate(glm::mat4(1.0f), vehicle->wheelSpin, {0, 1, 0});
    }
    addVisual(object, drawn, lamp);
  }
  if (object.camera) cameras_.push_back(&object);
  if (object.body && object.body->mass <= 0 && !ownFlags)
    obstacles_.push_back({object.body->shape, model, vec(object.body->size)});
  if (object.route && !ownFlags) routes_.push_back(&*object.route);
  if ((object.vehicle || object.tag == "Traffic") && !ownFlags) effects_.note(object, model);
  for (const auto& child : object.children()) collect(*child, model, vehicle, ownFlags, lamp);
}

ViewPoint WorldRenderer::chooseView() {
  ViewPoint v;
  const engine::SceneObject* best = nullptr;
  for (const engine::SceneObject* c : cameras_) {
    if (!best || c->camera->priority > best->camera->priority) best = c;
  }
  // Another kind of camera (a cut-scene's path, a fixed one) between two follow shots: the next one
  // starts at its place.
  if (!best || best->camera->kind != engine::CameraKind::Follow) rig_.reset();
  if (best) {
    const engine::Camera& cam = *best->camera;
    v.camera = best;
    v.fieldOfView = cam.fieldOfView;
    switch (cam.kind) {
      case engine::CameraKind::Fixed: {
        const glm::mat4 m = worldOf(*best);
        v.eye = glm::vec3(m[3]);
        v.forward = glm::normalize(glm::vec3(m[2]));
        v.up = glm::normalize(glm::vec3(m[1]));
        return v;
      }
      case engine::CameraKind::Follow: {
        if (!cam.targetObject || cam.views.empty()) break;
        // By the target's heading (the view stays level while the bus pitches on a bridge or rolls in
        // the mud), sprung toward its place by the rig.
        const engine::SceneObject& target = *cam.targetObject;
        FollowTarget follow;
        follow.world = worldOf(target);
        if (target.body) {
          follow.velocity = vec(target.body->velocity);
          follow.half = vec(target.body->size) * 0.5f;
        }
        if (target.vehicle) follow.steer = target.vehicle->steerAngle;
        const int index = engine::followViewIndex(cam);
        const FollowShot shot =
            rig_.update(best, index, cam.activatedAt, best->engine().clock().gameTime(),
                        cam.views[static_cast<std::size_t>(index)], follow, routes_, obstacles_);
        v.eye = shot.eye;
        v.forward = glm::normalize(shot.lookAt - v.eye);
        v.up = shot.up;
        return v;
      }
      case engine::CameraKind::Path: {
        const double now = best->engine().clock().gameTime();
        const engine::CameraPose pose = engine::pathPose(cam.path, static_cast<float>(now - cam.activatedAt));
        v.eye = vec(pose.eye);
        v.forward = glm::normalize(vec(pose.lookAt) - v.eye);
        return v;
      }
    }
  }
  if (anyBounds_) {
    // Behind and above the middle of what there is, looking along +z at it.
    const glm::vec3 centre = (boundsMin_ + boundsMax_) * 0.5f;
    const float reach = std::clamp(glm::length(boundsMax_ - boundsMin_) * 0.25f, 10.0f, 60.0f);
    const glm::vec3 target = {centre.x, boundsMin_.y, boundsMin_.z + reach};
    v.eye = target + glm::vec3(0, reach * 0.45f, -reach);
    v.forward = glm::normalize(target - v.eye);
  }
  return v;
}

void WorldRenderer::drawSky() {
  glUseProgram(sky_.id());
  const glm::mat4 inverse = glm::inverse(viewProjection_);
  glUniformMatrix4fv(sky_.uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3fv(sky_.uniform("uSkyTop"), 1, glm::value_ptr(light_.skyTop));
  glUniform3fv(sky_.uniform("uHorizon"), 1, glm::value_ptr(light_.horizon));
  glUniform3fv(sky_.uniform("uGround"), 1, glm::value_ptr(groundColour_));
  glUniform3fv(sky_.uniform("uSun"), 1, glm::value_ptr(light_.sunDirection));
  glUniform3fv(sky_.uniform("uSunGlow"), 1, glm::value_ptr(light_.sunGlow));
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  ++stats_.drawCalls;
}

LandTextures WorldRenderer::landTextures() {
  const engine::BusTable& buses = scenes_->sceneRoot().engine().buses();
  LandTextures t;
  const Texture& ground = texture("ground", buses);
  const Texture& water = texture("water", buses);
  t.ground = ground.id;
  t.groundScale = ground.uvScale;
  t.water = water.id;
  t.waterScale = water.uvScale;
  for (const auto& entry : engine::kRoadSurfaceNames.entries()) {
    const Texture& road = texture("road_" + std::string(entry.word), buses);
    t.road[static_cast<std::size_t>(entry.value)] = road.id;
    t.roadScale[static_cast<std::size_t>(entry.value)] = road.uvScale;
  }
  return t;
}

void WorldRenderer::drawBatches(std::vector<Item>& items, bool world) {
  // Left out: what lies beyond the far distance or wholly outside the view's frustum.
  const std::array<glm::vec4, 6> planes = frustumOf(viewProjection_);
  planes_ = planes;
  const GlProgram& plain = litPrograms_[0][0];
  // Round the bus with the lit program in use, the rest with the plain one, after them.
  const bool split = litReach_ > 0 && lit_ != &plain;
  std::vector<Item> solid, far, seeThrough;
  for (Item& item : items) {
    const glm::vec3 at(item.instance.model[3]);
    const float scale = std::max({glm::length(glm::vec3(item.instance.model[0])),
                                  glm::length(glm::vec3(item.instance.model[1])),
                                  glm::length(glm::vec3(item.instance.model[2]))});
    const float radius = item.mesh->radius * scale;
    item.distance = glm::length(at - view_.eye);
    // Left out, too, what would cover less than a couple of pixels: a person far down the road, a
    // small tree at the horizon.
    const bool tiny = radius < item.distance * minRadiusPerMetre_;
    bool visible = item.distance - radius < quality_.farDistance && !tiny;
    for (int i = 0; visible && i < 6; ++i)
      visible = glm::dot(glm::vec3(planes[i]), at) + planes[i].w > -radius;
    if (!visible) {
      ++stats_.culled;
      continue;
    }
    ++stats_.objects;
    if (item.instance.glow > 0) ++stats_.glowing;
    if (item.instance.color.a < 0.999f) {
      seeThrough.push_back(item);
    } else if (split && glm::length(at - litCentre_) - radius >= litReach_) {
      far.push_back(item);
    } else {
      solid.push_back(item);
    }
  }
  // Solid items in batches of one mesh and texture, nearest batches first; see-through ones one by
  // one, farthest first, so each blends over what is behind it.
  // Batches nearest first, so that the depth test turns away most of what lies behind (the wide
  // fields under the ground, the ground under the road) before it is shaded.
  // A wide flat thing (the fields, the ground, a road) counts as at the eye; of those the highest
  // goes first: a road covers the ground, the ground the fields below it.
  auto nearestFirst = [](std::vector<Item>& list) {
    std::map<std::pair<const Mesh*, const Texture*>, float> nearest;
    for (const Item& item : list) {
      const float reach = item.mesh->radius * std::max(glm::length(glm::vec3(item.instance.model[0])),
                                                       glm::length(glm::vec3(item.instance.model[2])));
      const float near = reach > item.distance ? -item.instance.model[3].y - 1000.0f : item.distance - reach;
      auto [it, added] = nearest.try_emplace({item.mesh, item.texture}, near);
      if (!added) it->second = std::min(it->second, near);
    }
    std::stable_sort(list.begin(), list.end(), [&nearest](const Item& a, const Item& b) {
      const float da = nearest.at({a.mesh, a.texture}), db = nearest.at({b.mesh, b.texture});
      if (da != db) return da < db;
      return std::tie(a.mesh, a.texture) < std::tie(b.mesh, b.texture);
    });
  };
  nearestFirst(solid);
  nearestFirst(far);
  const std::size_t nearCount = solid.size();
  solid.insert(solid.end(), far.begin(), far.end());
  std::sort(seeThrough.begin(), seeThrough.end(),
            [](const Item& a, const Item& b) { return a.distance > b.distance; });
  std::vector<Instance> instances;
  instances.reserve(solid.size() + seeThrough.size());
  for (const Item& item : solid) instances.push_back(item.instance);
  for (const Item& item : seeThrough) instances.push_back(item.instance);
  const bool land = world && !land_.empty();
  LandView landView{view_.eye, planes, quality_};
  if (split) {
    landView.litCentre = litCentre_;
    landView.litReach = litReach_;
    landView.plain = plain.id();
    landView.plainUvScale = plain.uniform("uUvScale");
  }
  if (instances.empty() && !land) {
    if (world) drawSky();
    return;
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  if (!instances.empty()) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                 instances.data(), GL_STREAM_DRAW);
  }
  GLint uvScaleAt = lit_->uniform("uUvScale");
  auto drawRun = [&](const Item& first, std::size_t start, std::size_t count) {
    glBindVertexArray(first.mesh->vao);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    for (GLuint i = 0; i < 4; ++i) {
      glVertexAttribPointer(kModel + i, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(start * sizeof(Instance) + i * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(kTint, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(start * sizeof(Instance) + offsetof(Instance, color)));
    glVertexAttribPointer(kGlow, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(start * sizeof(Instance) + offsetof(Instance, glow)));
    glBindTexture(GL_TEXTURE_2D, first.texture->id);
    glUniform1f(uvScaleAt, first.texture->uvScale);
    glDrawElementsInstanced(GL_TRIANGLES, first.mesh->count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    stats_.triangles += first.mesh->count / 3 * static_cast<int>(count);
  };
  for (std::size_t i = 0; i < solid.size();) {
    if (i == nearCount && split) {
      glUseProgram(plain.id());
      uvScaleAt = plain.uniform("uUvScale");
    }
    std::size_t j = i + 1;
    while (j < solid.size() && j != nearCount && solid[j].mesh == solid[i].mesh &&
           solid[j].texture == solid[i].texture)
      ++j;
    drawRun(solid[i], i, j - i);
    i = j;
  }
  glUseProgram(lit_->id());
  uvScaleAt = lit_->uniform("uUvScale");
  // The land after the objects standing on it, which cover much of it near by.
  LandTextures landTextures;
  if (land) {
    landTextures = this->landTextures();
    land_.drawSolid(landView, landTextures, uvScaleAt);
    stats_.land = land_.lastStats();
  }
  if (world) drawSky();
  glUseProgram(lit_->id());
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // The water under everything else see-through: a bus's shadow on a ford lies over it.
  if (land) {
    land_.drawWater(landTextures, uvScaleAt);
    stats_.land = land_.lastStats();
  }
  for (std::size_t i = 0; i < seeThrough.size(); ++i) drawRun(seeThrough[i], solid.size() + i, 1);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  stats_.drawCalls += stats_.land.drawCalls;
  stats_.triangles += stats_.land.triangles;
}

bool WorldRenderer::lightLamps() {
  bool lit = false;
  for (const LampItem& l : lamps_) {
    Item& item = items_[l.item];
    const engine::VehicleController& controller = *vehicles_[l.vehicle].controller;
    if (l.lamp == Lamp::Head && light_.lampsLit) {
      item.instance.glow = 1.0f;
      lit = true;
    }
    // Tail lights in the evening, bright while braking.
    if (l.lamp == Lamp::Brake)
      item.instance.glow = std::max(item.instance.glow, controller.braking ? 1.0f
                                                        : light_.lampsLit  ? 0.45f
                                                                           : 0.0f);
  }
  // The beams are the bus's (the vehicle the frame is about); the others' headlights only glow.
  const VehicleSeen* bus = focus();
  if (!lit || !bus) return false;
  const auto index = static_cast<std::size_t>(bus - vehicles_.data());
  const glm::mat4& model = bus->model;
  // Dipped a little, so the beams fall on the road some way ahead rather than into the distance.
  beamDirection_ =
      glm::normalize(glm::normalize(glm::vec3(model[2])) - glm::normalize(glm::vec3(model[1])) * 0.1f);
  std::size_t found = 0;
  for (const LampItem& l : lamps_) {
    if (l.vehicle != index || l.lamp != Lamp::Head || found == beamAt_.size()) continue;
    beamAt_[found++] = glm::vec3(items_[l.item].instance.model[3]) + beamDirection_ * 0.1f;
  }
  if (found == 0) return false;
  // One lamp lights both beams from where it stands.
  if (found == 1) beamAt_[1] = beamAt_[0];
  return true;
}

const WorldRenderer::VehicleSeen* WorldRenderer::focus() const {
  const engine::SceneObject* followed =
      view_.camera && view_.camera->camera ? view_.camera->camera->targetObject : nullptr;
  const VehicleSeen* best = nullptr;
  float nearest = 0;
  for (const VehicleSeen& v : vehicles_) {
    if (v.object == followed) return &v;
    const float d = glm::length(glm::vec3(v.model[3]) - view_.eye);
    if (!best || d < nearest) {
      best = &v;
      nearest = d;
    }
  }
  return best;
}

bool WorldRenderer::drawShadows() {
  const VehicleSeen* bus = focus();
  if (quality_.shadowMap <= 0 || !bus) return false;
  const glm::vec3 centre(bus->model[3]);
  const float reach = quality_.shadowReach;
  // What may shade the square round the bus: whatever stands within it, or tall enough beside it to
  // throw its shadow in.
  std::vector<const Item*> casters;
  for (const Item& item : items_) {
    if (!item.caster) continue;
    const glm::vec3 at(item.instance.model[3]);
    const float scale = std::max({glm::length(glm::vec3(item.instance.model[0])),
                                  glm::length(glm::vec3(item.instance.model[1])),
                                  glm::length(glm::vec3(item.instance.model[2]))});
    const float radius = item.mesh->radius * scale;
    if (std::max(std::fabs(at.x - centre.x), std::fabs(at.z - centre.z)) > reach + radius * 2.0f) continue;
    casters.push_back(&item);
  }
  if (casters.empty()) return false;
  std::stable_sort(casters.begin(), casters.end(),
                   [](const Item* a, const Item* b) { return a->mesh < b->mesh; });
  std::vector<glm::mat4> models;
  models.reserve(casters.size());
  for (const Item* item : casters) models.push_back(item->instance.model);
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  shadowMatrix_ = shadowMap_.begin(centre, light_.sunDirection, reach, quality_.shadowMap);
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(glm::mat4)), models.data(),
               GL_STREAM_DRAW);
  for (std::size_t i = 0; i < casters.size();) {
    std::size_t j = i + 1;
    while (j < casters.size() && casters[j]->mesh == casters[i]->mesh) ++j;
    const Mesh& mesh = *casters[i]->mesh;
    glBindVertexArray(mesh.vao);
    for (GLuint c = 0; c < 4; ++c) {
      glVertexAttribPointer(kModel + c, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(glm::mat4)),
                            reinterpret_cast<void*>(i * sizeof(glm::mat4) + c * sizeof(glm::vec4)));
    }
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
    ++stats_.drawCalls;
    stats_.triangles += mesh.count / 3 * static_cast<int>(j - i);
    i = j;
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  stats_.shadowCasters = static_cast<int>(casters.size());
  return true;
}

void WorldRenderer::draw(engine::SceneManager& scenes, int width, int height) {
  scenes_ = &scenes;
  items_.clear();
  cameras_.clear();
  obstacles_.clear();
  routes_.clear();
  lamps_.clear();
  vehicles_.clear();
  stats_ = {};
  anyBounds_ = false;
  groundArea_ = 0;
  groundColour_ = {0.47f, 0.55f, 0.42f};
  quality_ = qualityOf(scenes);
  effects_.begin();
  for (const engine::SceneObject* root : {&scenes.sceneRoot(), &scenes.keptRoot()}) {
    for (const auto& child : root->children()) collect(*child, glm::mat4(1.0f), nullptr);
  }
  land_.prepare(routes_);
  if (!land_.empty()) groundColour_ = land_.ground() * 0.9f;
  // The hour of the level being played; the menu, the garage and the yard are at noon.
  light_ = skyLightOf(routes_.empty() ? engine::TimeOfDay::Noon : routes_.front()->timeOfDay);
  view_ = chooseView();
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  // The engine's axes are left-handed (x right, y up, z forward), so are the view and projection.
  const glm::vec3 up = std::fabs(glm::dot(view_.forward, view_.up)) > 0.999f ? glm::vec3(0, 0, 1) : view_.up;
  const glm::mat4 viewMatrix = glm::lookAtLH(view_.eye, view_.eye + view_.forward, up);
  const float far = quality_.farDistance + 50.0f;
  const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(view_.fieldOfView), aspect, kNear, far);
  viewProjection_ = projection * viewMatrix;
  constexpr float kSmallestPixels = 2.5f;
  minRadiusPerMetre_ =
      kSmallestPixels * std::tan(glm::radians(view_.fieldOfView) / 2) / (static_cast<float>(height) / 2);

  LitSetup setup;
  setup.sky = light_;
  setup.fogStart = quality_.farDistance * 0.3f;
  setup.fogEnd = quality_.farDistance;
  setup.beams = lightLamps();
  stats_.beams = setup.beams;
  // Into its own framebuffer, before this frame's is cleared.
  setup.shadows = drawShadows();
  litReach_ = 0;
  if (const VehicleSeen* bus = focus(); bus && (setup.shadows || setup.beams)) {
    litCentre_ = glm::vec3(bus->model[3]);
    // The shadow map's corners, and the beams' reach from the front of the bus.
    constexpr float kBusHalfLength = 6.0f;
    litReach_ = std::max(setup.shadows ? quality_.shadowReach * 1.42f : 0.0f,
                         setup.beams ? kBeamReach + kBusHalfLength : 0.0f);
  }

  glViewport(0, 0, width, height);
  glClearColor(light_.horizon.r, light_.horizon.g, light_.horizon.b, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  useLit(setup);
  drawBatches(items_);
  effects_.draw({viewMatrix, viewProjection_, view_.eye, view_.fieldOfView, height,
                 scenes.sceneRoot().engine().clock().gameTime()},
                quality_, routes_);
  glBindVertexArray(0);
}

void WorldRenderer::useLit(const LitSetup& setup) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  lit_ = &litPrograms_[setup.shadows ? 1 : 0][setup.beams ? 1 : 0];
  const SkyLight& sky = setup.sky;
  // The plain program too, for what lies beyond the shadows and the beams.
  for (const GlProgram* program : {static_cast<const GlProgram*>(&litPrograms_[0][0]), lit_}) {
    const GlProgram& p = *program;
    glUseProgram(p.id());
    glUniformMatrix4fv(p.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection_));
    glUniform3fv(p.uniform("uSun"), 1, glm::value_ptr(sky.sunDirection));
    glUniform3fv(p.uniform("uSunColour"), 1, glm::value_ptr(sky.sunColour));
    glUniform3fv(p.uniform("uAmbientBelow"), 1, glm::value_ptr(sky.ambientBelow));
    glUniform3fv(p.uniform("uAmbientAbove"), 1, glm::value_ptr(sky.ambientAbove));
    glUniform3fv(p.uniform("uHorizon"), 1, glm::value_ptr(sky.horizon));
    glUniform1f(p.uniform("uFogStart"), setup.fogStart);
    glUniform1f(p.uniform("uFogEnd"), setup.fogEnd);
    glUniform1i(p.uniform("uTexture"), 0);
  }
  const GlProgram& p = *lit_;
  if (setup.shadows) {
    glUniformMatrix4fv(p.uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
    glUniform1i(p.uniform("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.texture());
  }
  if (setup.beams) {
    glUniform3fv(p.uniform("uBeamAt"), 2, glm::value_ptr(beamAt_[0]));
    glUniform3fv(p.uniform("uBeamDirection"), 1, glm::value_ptr(beamDirection_));
    glUniform1f(p.uniform("uBeamFade"), 1.0f / (kBeamReach * kBeamReach));
    glUniform2fv(p.uniform("uBeamCone"), 1, glm::value_ptr(kBeamCone));
    glUniform3fv(p.uniform("uBeamColour"), 1, glm::value_ptr(kBeamColour));
  }
  glActiveTexture(GL_TEXTURE0);
  glDepthMask(GL_TRUE);
}

GLuint WorldRenderer::textureNamed(engine::SceneManager& scenes, const std::string& name) {
  const Texture& t = texture(name, scenes.sceneRoot().engine().buses());
  return t.id == white_ ? 0 : t.id;
}

bool WorldRenderer::drawParts(engine::SceneManager& scenes, const PartsView& parts, int width, int height,
                              std::size_t& signature, const std::function<void()>& target) {
  // What the world's frame left is put back after: its view and figures belong to the frame.
  const ViewPoint frameView = view_;
  const WorldStats frameStats = stats_;
  const glm::mat4 frameViewProjection = viewProjection_;
  const float frameMinRadius = minRadiusPerMetre_;
  scenes_ = &scenes;
  items_.clear();
  lamps_.clear();
  vehicles_.clear();
  quality_ = qualityOf(scenes);
  // The part to frame is collected first, so its items are the first ones.
  std::vector<const engine::SceneObject*> roots;
  if (parts.centre) roots.push_back(parts.centre);
  for (const engine::SceneObject* o : parts.show) {
    if (o && o != parts.centre) roots.push_back(o);
  }
  std::size_t framed = 0;
  for (const engine::SceneObject* root : roots) {
    const engine::SceneObject* above = root->parent();
    const glm::mat4 parent = above && above->parent() ? worldOf(*above) : glm::mat4(1.0f);
    // The root is drawn whatever its own flag; below it, each object by its own.
    glm::mat4 model = parent * placeOf(*root);
    if (root->visual) addVisual(*root, model);
    for (const auto& child : root->children()) collect(*child, model, nullptr, true);
    if (root == parts.centre) framed = items_.size();
  }
  // The same meshes, textures, places and colours draw the same picture.
  std::size_t seen = std::hash<int>{}(width * 65536 + height);
  auto mix = [&seen](std::size_t v) { seen ^= v + 0x9e3779b97f4a7c15ULL + (seen << 6) + (seen >> 2); };
  mix(std::hash<float>{}(parts.yaw) ^ (std::hash<float>{}(parts.pitch) << 1) ^
      (std::hash<float>{}(parts.reach) << 2));
  for (const Item& item : items_) {
    mix(std::hash<const void*>{}(item.mesh));
    mix(std::hash<const void*>{}(item.texture));
    const float* m = glm::value_ptr(item.instance.model);
    for (int i = 0; i < 16; ++i) mix(std::hash<float>{}(m[i]));
    for (int i = 0; i < 4; ++i) mix(std::hash<float>{}(item.instance.color[i]));
    mix(std::hash<float>{}(item.instance.glow));
  }
  if (seen == 0) seen = 1;
  const bool changed = seen != signature;
  if (changed) {
    signature = seen;
    // Bound only now: a change of framebuffer costs the software rasterizer a flush.
    target();
    // The corners of the boxes round the framed items, and their middle.
    std::vector<glm::vec3> corners;
    glm::vec3 low(0), high(0);
    for (std::size_t i = 0; i < framed; ++i) {
      const Item& item = items_[i];
      for (int c = 0; c < 8; ++c) {
        const glm::vec3 h = item.mesh->half;
        const glm::vec3 corner(item.instance.model * glm::vec4((c & 1) ? h.x : -h.x, (c & 2) ? h.y : -h.y,
                                                               (c & 4) ? h.z : -h.z, 1));
        low = corners.empty() ? corner : glm::min(low, corner);
        high = corners.empty() ? corner : glm::max(high, corner);
        corners.push_back(corner);
      }
    }
    const glm::vec3 middle = (low + high) * 0.5f;
    constexpr float kFieldOfView = 30.0f;
    const float yaw = glm::radians(parts.yaw), pitch = glm::radians(parts.pitch);
    const glm::vec3 toEye(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const float tanY = std::tan(glm::radians(kFieldOfView) / 2), tanX = tanY * aspect;
    float distance = 0, depth = 0.1f;
    if (parts.reach > 0 || corners.empty()) {
      // A sphere of the given reach fits the narrower side.
      const float reach = std::max(parts.reach, 0.1f);
      distance = reach / std::sin(std::atan(std::min(tanX, tanY)));
      depth = reach;
    } else {
      // Near enough that every corner of what is framed is in the picture, with a little room.
      constexpr float kRoom = 1.15f;
      const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), toEye));
      const glm::vec3 up = glm::cross(toEye, right);
      for (const glm::vec3& c : corners) {
        const glm::vec3 d = c - middle;
        const float towards = glm::dot(d, toEye);
        distance = std::max({distance, towards + std::abs(glm::dot(d, right)) * kRoom / tanX,
                             towards + std::abs(glm::dot(d, up)) * kRoom / tanY});
        depth = std::max(depth, std::abs(towards));
      }
    }
    view_ = ViewPoint{};
    view_.eye = middle + toEye * distance;
    view_.forward = -toEye;
    view_.fieldOfView = kFieldOfView;
    const glm::mat4 viewMatrix = glm::lookAtLH(view_.eye, middle, glm::vec3(0, 1, 0));
    // What is shown besides the framed part (the bus round a bumper) may come nearer than it.
    const float near = std::max(0.05f, (distance - depth) * 0.25f), far = distance + depth * 4 + 20;
    viewProjection_ = glm::perspectiveLH_NO(glm::radians(kFieldOfView), aspect, near, far) * viewMatrix;
    minRadiusPerMetre_ = 0;
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // No haze: the picture is near, and the haze would tint it the horizon's colour. The light comes
    // from over the viewer's shoulder, so the side pictured is the lit one.
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), toEye));
    LitSetup setup;
    setup.sky = skyLightOf(engine::TimeOfDay::Noon);
    setup.sky.sunDirection = glm::normalize(toEye + glm::vec3(0, 0.9f, 0) + side * 0.35f);
    setup.fogStart = 1e6f;
    setup.fogEnd = 2e6f;
    const float frameLitReach = litReach_;
    litReach_ = 0;
    useLit(setup);
    drawBatches(items_, false);
    glBindVertexArray(0);
    litReach_ = frameLitReach;
  }
  view_ = frameView;
  stats_ = frameStats;
  viewProjection_ = frameViewProjection;
  minRadiusPerMetre_ = frameMinRadius;
  return changed;
}

}  // namespace window
