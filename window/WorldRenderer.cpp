/*
 * Turns the scene trees into one frame of the 3D world. A walk over both roots flattens the active
 * objects into a list of meshes with world matrices, noting the first camera and the extent of
 * what it found; the view is chosen from those, then sky, solid items and see-through items are
 * drawn in that order. Meshes are uploaded when a shape and size is first met and kept until the
 * renderer goes, so the list can point at them. init has to succeed before the first draw.
 */
#include "window/WorldRenderer.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>

#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "window/MeshBuilder.h"

namespace window {

namespace {

// The sun comes from high up over the right shoulder of a camera looking along +z.
const glm::vec3 kSunDirection = glm::normalize(glm::vec3(0.45f, 0.85f, -0.3f));
const glm::vec3 kSkyTop{0.36f, 0.60f, 0.90f};
const glm::vec3 kHorizon{0.78f, 0.86f, 0.93f};
const glm::vec3 kFarGround{0.47f, 0.55f, 0.42f};
constexpr float kNear = 0.3f, kFar = 1500.0f, kFieldOfView = 60.0f;

const char* kLitVertex = R"(#version 300 es
uniform mat4 uModel;
uniform mat4 uViewProjection;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uModel) * aNormal;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// The vertex alpha is a mixing weight, not opacity: 0 keeps the vertex's own colour, 1 takes the
// object's. Opacity comes from uColor.a alone. Haze grows with distance but stops short of 85 %:
// at 100 units it is (1 - exp(-0.22)) * 0.85, about 17 %.
const char* kLitFragment = R"(#version 300 es
precision highp float;
uniform vec4 uColor;
uniform vec3 uSun;
uniform vec3 uEye;
uniform vec3 uSkyTop;
uniform vec3 uHorizon;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;
void main() {
  vec3 base = mix(vColor.rgb, uColor.rgb, vColor.a);
  vec3 n = normalize(vNormal);
  // Sky light from above, a little bounce from below, and the sun.
  vec3 ambient = mix(vec3(0.32, 0.30, 0.28), uSkyTop * 0.75 + 0.12, n.y * 0.5 + 0.5);
  float sun = max(dot(n, uSun), 0.0);
  vec3 lit = base * (ambient + vec3(1.0, 0.96, 0.88) * sun * 0.75);
  float distance = length(vWorld - uEye);
  float haze = 1.0 - exp(-distance * 0.0022);
  fragColor = vec4(mix(lit, uHorizon, haze * 0.85), uColor.a);
}
)";

// One triangle over the whole screen; each pixel finds its view ray and colours the sky above the
// horizon and far ground below it.
const char* kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.999, 1.0);
}
)";

// Subtracting the unprojected near point from the far one gives the view ray without needing the
// eye. Both branches start from uHorizon at dir.y = 0, so sky and ground meet there; the ground
// colour is complete once dir.y is down to -1/6.
const char* kSkyFragment = R"(#version 300 es
precision highp float;
uniform mat4 uInverseViewProjection;
uniform vec3 uSkyTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSun;
in vec2 vNdc;
out vec4 fragColor;
void main() {
  vec4 near = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
  vec3 color;
  if (dir.y >= 0.0) {
    color = mix(uHorizon, uSkyTop, pow(dir.y, 0.6));
    float sun = max(dot(dir, uSun), 0.0);
    color += vec3(1.0, 0.9, 0.7) * (pow(sun, 400.0) * 0.8 + pow(sun, 12.0) * 0.15);
  } else {
    color = mix(uHorizon, uGround, min(1.0, -dir.y * 6.0));
  }
  fragColor = vec4(color, 1.0);
}
)";

// The size check comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Builds a rotation followed by a translation and no scale, so a chain of parents stays rigid: the
// lit shader can turn normals with the plain model matrix, and chooseView can read the camera's
// axes straight from the columns.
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

}  // namespace

WorldRenderer::~WorldRenderer() {
  for (auto& [key, m] : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
}

bool WorldRenderer::init(std::string& problem) {
  if (!lit_.build(kLitVertex, kLitFragment, problem)) return false;
  if (!sky_.build(kSkyVertex, kSkyFragment, problem)) return false;
  glGenVertexArrays(1, &skyVao_);
  return true;
}

// The key leaves out the colour, which is set per item, so equal shapes in different colours share
// one upload. Sizes are compared exactly. A std::map does not move its entries when it grows, so
// the pointers collect puts in items_ stay valid while later meshes are added.
const WorldRenderer::Mesh& WorldRenderer::mesh(const engine::Visual& visual) {
  const MeshKey key{static_cast<int>(visual.shape), visual.size.x, visual.size.y, visual.size.z};
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second;
  const MeshData data = buildMesh(visual);
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it has to be made while m.vao is bound; drawItem
  // then binds only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, r)));
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(data.indices.size());
  return meshes_.emplace(key, m).first->second;
}

// Goes depth first, handing each child the product of the matrices above it. An inactive object
// ends the walk for its whole branch.
void WorldRenderer::collect(const engine::SceneObject& object, const glm::mat4& parent) {
  if (!object.activeInHierarchy()) return;
  const glm::mat4 model = parent * placeOf(object);
  if (object.visual) {
    items_.push_back({&mesh(*object.visual), model, object.visual->color, 0.0f});
    // Only positions count towards the bounds, not sizes; the first one replaces whatever an
    // earlier frame left.
    const glm::vec3 at(model[3]);
    boundsMin_ = anyBounds_ ? glm::min(boundsMin_, at) : at;
    boundsMax_ = anyBounds_ ? glm::max(boundsMax_, at) : at;
    anyBounds_ = true;
  } else if (!camera_ && !object.ui && endsWith(object.name(), "Camera")) {
    // The first match in walk order wins. An object with a visual does not get here, whatever its
    // name.
    camera_ = &object;
    cameraModel_ = model;
  }
  for (const auto& child : object.children()) collect(*child, model);
}

ViewPoint WorldRenderer::chooseView() const {
  ViewPoint v;
  if (camera_) {
    v.eye = glm::vec3(cameraModel_[3]);
    v.forward = glm::normalize(glm::vec3(cameraModel_[2]));
    v.up = glm::normalize(glm::vec3(cameraModel_[1]));
    v.fromScene = true;
  } else if (anyBounds_) {
    // Behind and above the middle of what there is, looking along +z at it.
    const glm::vec3 centre = (boundsMin_ + boundsMax_) * 0.5f;
    // With a diagonal of 100 the reach is 25, which puts the eye 11.25 above the lowest position
    // and at the smallest z. The lower limit matters for a lone object: its diagonal is 0, and eye
    // and target would otherwise coincide, leaving no direction to normalize.
    const float reach = std::clamp(glm::length(boundsMax_ - boundsMin_) * 0.25f, 10.0f, 60.0f);
    const glm::vec3 target = {centre.x, boundsMin_.y, boundsMin_.z + reach};
    v.eye = target + glm::vec3(0, reach * 0.45f, -reach);
    v.forward = glm::normalize(target - v.eye);
  }
  return v;
}

void WorldRenderer::draw(engine::SceneManager& scenes, int width, int height) {
  items_.clear();
  camera_ = nullptr;
  anyBounds_ = false;
  for (const engine::SceneObject* root : {&scenes.sceneRoot(), &scenes.keptRoot()}) {
    for (const auto& child : root->children()) collect(*child, glm::mat4(1.0f));
  }
  view_ = chooseView();
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  // The engine's axes are left-handed (x right, y up, z forward), so are the view and projection.
  const glm::mat4 viewMatrix = glm::lookAtLH(view_.eye, view_.eye + view_.forward, view_.up);
  // NO means that depth runs from -1 to 1, as GL expects and as the sky shader assumes when it
  // unprojects.
  const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(kFieldOfView), aspect, kNear, kFar);
  const glm::mat4 viewProjection = projection * viewMatrix;

  glViewport(0, 0, width, height);
  glClearColor(kHorizon.r, kHorizon.g, kHorizon.b, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  // With the test off no depth is written either, so whatever is drawn later covers the sky.
  glDisable(GL_DEPTH_TEST);
  glUseProgram(sky_.id());
  const glm::mat4 inverse = glm::inverse(viewProjection);
  glUniformMatrix4fv(sky_.uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3fv(sky_.uniform("uSkyTop"), 1, glm::value_ptr(kSkyTop));
  glUniform3fv(sky_.uniform("uHorizon"), 1, glm::value_ptr(kHorizon));
  glUniform3fv(sky_.uniform("uGround"), 1, glm::value_ptr(kFarGround));
  glUniform3fv(sky_.uniform("uSun"), 1, glm::value_ptr(kSunDirection));
  glBindVertexArray(skyVao_);
  // No buffer is read: ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), a triangle that
  // encloses the screen.
  glDrawArrays(GL_TRIANGLES, 0, 3);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glUseProgram(lit_.id());
  glUniformMatrix4fv(lit_.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(lit_.uniform("uSun"), 1, glm::value_ptr(kSunDirection));
  glUniform3fv(lit_.uniform("uEye"), 1, glm::value_ptr(view_.eye));
  glUniform3fv(lit_.uniform("uSkyTop"), 1, glm::value_ptr(kSkyTop));
  glUniform3fv(lit_.uniform("uHorizon"), 1, glm::value_ptr(kHorizon));
  const GLint modelAt = lit_.uniform("uModel"), colorAt = lit_.uniform("uColor");
  auto drawItem = [&](const Item& item) {
    glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniform4f(colorAt, item.color.r, item.color.g, item.color.b, item.color.a);
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->count, GL_UNSIGNED_INT, nullptr);
  };
  std::vector<Item> seeThrough;
  glDepthMask(GL_TRUE);
  for (Item& item : items_) {
    if (item.color.a < 0.999f) {
      item.distance = glm::length(glm::vec3(item.model[3]) - view_.eye);
      seeThrough.push_back(item);
    } else {
      drawItem(item);
    }
  }
  std::sort(seeThrough.begin(), seeThrough.end(),
            [](const Item& a, const Item& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  // The separate alpha factors keep the target opaque: alpha 0.5 over 1 gives 0.5 + 0.5 = 1, where
  // the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Solid items still hide see-through ones, but see-through ones do not hide each other.
  glDepthMask(GL_FALSE);
  for (const Item& item : seeThrough) drawItem(item);
  // glClear obeys the depth mask, so left off it would stop the next frame's depth from being
  // cleared.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace window
