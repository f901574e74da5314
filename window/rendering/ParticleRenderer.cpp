#include "window/rendering/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Route.h"
#include "engine/SceneObject.h"
#include "window/rendering/SkyLight.h"

namespace window {

namespace {

// Attribute places of the three programs: the quad's corner, then the instance's.
constexpr GLuint kCorner = 0, kFirst = 1, kSecond = 2, kColour = 3;

// Facing the camera; nearer than a few metres they fade out (a puff over the lens would fill the
// screen), and far off into nothing before the haze would have them.
const char* kParticleVertex = R"(#version 300 es
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uEye;
uniform vec3 uLight;
uniform float uFar;
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPlace;
layout(location = 3) in vec4 aColor;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 p = aPlace.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (aPlace.w * 0.5);
  float d = distance(aPlace.xyz, uEye);
  vCorner = aCorner;
  vColor = vec4(aColor.rgb * uLight, aColor.a * smoothstep(1.5, 4.0, d) * (1.0 - smoothstep(uFar * 0.5, uFar, d)));
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// A round blob, solid in the middle and soft at its rim.
const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float a = clamp((1.0 - dot(vCorner, vCorner)) * 1.6, 0.0, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * a * a);
}
)";

// A strip lying flat from one mark to the next, across as wide as the tyre; it fades with its age
// and with the distance.
const char* kTrackVertex = R"(#version 300 es
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uLight;
uniform float uNow;
uniform float uFade;
uniform float uFar;
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aFrom;
layout(location = 2) in vec4 aTo;
layout(location = 3) in vec4 aColor;
out float vAcross;
out vec4 vColor;
void main() {
  vec3 along = aTo.xyz - aFrom.xyz;
  vec3 side = normalize(vec3(along.z, 0.0, -along.x) + vec3(1e-6, 0.0, 0.0));
  float t = aCorner.y * 0.5 + 0.5;
  vec3 p = mix(aFrom.xyz, aTo.xyz, t) + side * (aCorner.x * aFrom.w * 0.5);
  float life = clamp(1.0 - (uNow - aTo.w) / uFade, 0.0, 1.0);
  float d = distance(p, uEye);
  vAcross = aCorner.x;
  vColor = vec4(aColor.rgb * uLight, aColor.a * life * (1.0 - smoothstep(uFar * 0.5, uFar, d)));
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* kTrackFragment = R"(#version 300 es
precision mediump float;
in float vAcross;
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * (1.0 - vAcross * vAcross * vAcross * vAcross));
}
)";

// Flake n sits at a place of its own in a box the camera carries (wrapped round it, so that a flake
// leaving one side comes in at the other), falls at its own pace and sways; none is ever stored. Each
// is one point: a vertex and a square of pixels, where a quad would cost four vertices and two
// triangles. Near the eye it fades out, and far off it is never drawn smaller than two pixels.
const char* kSnowVertex = R"(#version 300 es
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uCentre;
uniform vec3 uBox;
uniform vec3 uLight;
uniform float uTime;
uniform float uPixel;
out vec4 vColor;
float hash(float n) {
  return fract(sin(n) * 43758.5453);
}
void main() {
  float i = float(gl_VertexID);
  vec3 seed = vec3(hash(i * 1.37 + 0.11), hash(i * 2.71 + 3.13), hash(i * 4.13 + 7.71));
  float fall = 0.9 + 0.7 * fract(seed.x * 7.31 + seed.y);
  float phase = seed.z * 6.2832;
  vec3 p = seed * uBox + vec3(sin(uTime * 0.8 + phase) * 0.5 + uTime * 0.3, -fall * uTime,
                              cos(uTime * 0.6 + phase) * 0.5);
  vec3 low = uCentre - uBox * 0.5;
  p = low + mod(p - low, uBox);
  float d = distance(p, uEye);
  gl_PointSize = clamp(0.1 * (0.7 + 0.6 * seed.x) / (d * uPixel), 2.0, 24.0);
  vColor = vec4(uLight, smoothstep(2.5, 5.0, d) * (1.0 - smoothstep(uBox.x * 0.35, uBox.x * 0.5, d)));
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* kSnowFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
  vec2 c = gl_PointCoord * 2.0 - 1.0;
  float a = clamp((1.0 - dot(c, c)) * 2.0, 0.0, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// The snow falls in a box this big (metres across, high, deep), its middle ahead of the eye.
const glm::vec3 kSnowBox{24.0f, 12.0f, 24.0f};
constexpr float kSnowAhead = 7.0f;
// Beyond this the effects are too small to see; the tracks give out nearer, as the ground's detail.
constexpr float kParticleFar = 150.0f;
constexpr float kTrackFar = 90.0f;

std::uint8_t byteOf(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// How the light falls at the level's hour on what has no shading of its own (a puff, a flake): the
// sky's light and half the sun's, as at noon white.
glm::vec3 lightAt(const std::vector<const engine::Route*>& routes) {
  auto of = [](const SkyLight& s) { return (s.ambientBelow + s.ambientAbove) * 0.5f + s.sunColour * 0.5f; };
  static const glm::vec3 noon = of(skyLightOf(engine::TimeOfDay::Noon));
  if (routes.empty()) return glm::vec3(1);
  return glm::min(of(skyLightOf(routes.front()->timeOfDay)) / noon, glm::vec3(1.1f));
}

void instanceAttribute(GLuint at, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                       std::size_t offset) {
  glEnableVertexAttribArray(at);
  glVertexAttribPointer(at, size, type, normalised, stride, reinterpret_cast<void*>(offset));
  glVertexAttribDivisor(at, 1);
}

}  // namespace

ParticleRenderer::~ParticleRenderer() {
  const GLuint buffers[] = {corners_, particleVbo_, trackVbo_};
  const GLuint arrays[] = {particleVao_, trackVao_, snowVao_};
  for (const GLuint b : buffers) {
    if (b) glDeleteBuffers(1, &b);
  }
  for (const GLuint a : arrays) {
    if (a) glDeleteVertexArrays(1, &a);
  }
}

bool ParticleRenderer::init(std::string& problem) {
  if (!particleProgram_.build(kParticleVertex, kParticleFragment, problem)) return false;
  if (!trackProgram_.build(kTrackVertex, kTrackFragment, problem)) return false;
  if (!snowProgram_.build(kSnowVertex, kSnowFragment, problem)) return false;
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenBuffers(1, &corners_);
  glBindBuffer(GL_ARRAY_BUFFER, corners_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glGenBuffers(1, &particleVbo_);
  glGenBuffers(1, &trackVbo_);
  glGenVertexArrays(1, &particleVao_);
  glGenVertexArrays(1, &trackVao_);
  glGenVertexArrays(1, &snowVao_);
  for (const GLuint vao : {particleVao_, trackVao_}) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glEnableVertexAttribArray(kCorner);
    glVertexAttribPointer(kCorner, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
  // One instance of nothing in each buffer, so that the warm-up draws below read what is there.
  const auto pStride = static_cast<GLsizei>(sizeof(ParticleInstance));
  const auto tStride = static_cast<GLsizei>(sizeof(TrackInstance));
  const ParticleInstance noParticle{};
  const TrackInstance noTrack{};
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, pStride, &noParticle, GL_DYNAMIC_DRAW);
  particleRoom_ = 1;
  instanceAttribute(kFirst, 4, GL_FLOAT, GL_FALSE, pStride, offsetof(ParticleInstance, place));
  instanceAttribute(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, pStride, offsetof(ParticleInstance, color));
  glBindVertexArray(trackVao_);
  glBindBuffer(GL_ARRAY_BUFFER, trackVbo_);
  glBufferData(GL_ARRAY_BUFFER, tStride, &noTrack, GL_DYNAMIC_DRAW);
  trackRoom_ = 1;
  instanceAttribute(kFirst, 4, GL_FLOAT, GL_FALSE, tStride, offsetof(TrackInstance, from));
  instanceAttribute(kSecond, 4, GL_FLOAT, GL_FALSE, tStride, offsetof(TrackInstance, to));
  instanceAttribute(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, tStride, offsetof(TrackInstance, color));

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-4.0f, -8.0f);
  glUseProgram(trackProgram_.id());
  glBindVertexArray(trackVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glUseProgram(particleProgram_.id());
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
  glUseProgram(snowProgram_.id());
  glBindVertexArray(snowVao_);
  glUniform3fv(snowProgram_.uniform("uBox"), 1, glm::value_ptr(kSnowBox));
  glDrawArrays(GL_POINTS, 0, 1);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
  return true;
}

void ParticleRenderer::begin() {
  vehicles_.clear();
  movers_.clear();
}

void ParticleRenderer::note(const engine::SceneObject& object, const glm::mat4& world) {
  if (!enabled_) return;
  if (object.vehicle && object.body) {
    VehicleSample v;
    v.id = &object;
    v.pose = world;
    v.size = {object.body->size.x, object.body->size.y, object.body->size.z};
    v.drive = object.vehicle->drive;
    v.speed = object.vehicle->speed;
    v.engineLoad = object.vehicle->engineLoad;
    v.ground = object.vehicle->groundType;
    v.velocity = {object.body->velocity.x, object.body->velocity.y, object.body->velocity.z};
    vehicles_.push_back(v);
  } else if (object.tag == "Traffic") {
    MoverSample m;
    m.id = &object;
    m.position = glm::vec3(world[3]);
    m.forward = glm::vec3(world[2]);
    if (object.body) m.size = {object.body->size.x, object.body->size.y, object.body->size.z};
    movers_.push_back(m);
  }
}

void ParticleRenderer::uploadTracks() {
  const WheelTracks& tracks = effects_.tracks();
  const std::size_t capacity = tracks.capacity();
  if (capacity == 0) return;
  const std::uint64_t laid = tracks.laid();
  const auto stride = sizeof(TrackInstance);
  // A ring made anew or cleared: the GPU's copy starts again.
  bool whole = false;
  if (trackRoom_ != capacity || laid < tracksSent_) {
    glBindBuffer(GL_ARRAY_BUFFER, trackVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * stride), nullptr, GL_DYNAMIC_DRAW);
    trackRoom_ = capacity;
    tracksSent_ = 0;
    whole = true;
  }
  if (laid == tracksSent_ && !whole) return;
  // The slots laid since the last upload, at most the whole ring, in one or two runs.
  const std::uint64_t fresh = std::min<std::uint64_t>(laid - tracksSent_, capacity);
  const std::vector<TrackSegment>& ring = tracks.ring();
  glBindBuffer(GL_ARRAY_BUFFER, trackVbo_);
  trackStaging_.reserve(capacity);
  auto send = [&](std::size_t from, std::size_t count) {
    trackStaging_.clear();
    for (std::size_t i = from; i < from + count; ++i) {
      const TrackSegment& s = ring[i];
      trackStaging_.push_back({{s.from.x, s.from.y, s.from.z, s.width},
                               {s.to.x, s.to.y, s.to.z, s.born},
                               {byteOf(s.color.r), byteOf(s.color.g), byteOf(s.color.b), byteOf(s.color.a)}});
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(from * stride),
                    static_cast<GLsizeiptr>(count * stride), trackStaging_.data());
  };
  const auto start = static_cast<std::size_t>((laid - fresh) % capacity);
  const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(fresh), capacity - start);
  if (first > 0) send(start, first);
  if (fresh > first) send(0, static_cast<std::size_t>(fresh) - first);
  tracksSent_ = laid;
}

void ParticleRenderer::draw(const EffectsView& view, const RenderQuality& quality,
                            const std::vector<const engine::Route*>& routes) {
  stats_ = {};
  if (!enabled_) return;
  effects_.setQuality(quality);
  effects_.update(view.now, vehicles_, movers_, routes);
  const bool snowing = quality.snowflakes > 0 &&
                       std::any_of(routes.begin(), routes.end(),
                                   [](const engine::Route* r) { return r->terrainSettings.look == "snow"; });
  const ParticleSystem& particles = effects_.particles();
  const std::size_t trackCount = effects_.tracks().size();
  if (particles.live() == 0 && trackCount == 0 && !snowing) return;

  // The eye's right and up in the world: the rows of the view's turn.
  const glm::vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
  const glm::vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
  const glm::vec3 forward(view.view[0][2], view.view[1][2], view.view[2][2]);
  const glm::vec3 light = lightAt(routes);
  const float far = std::min(quality.farDistance, kParticleFar);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);

  if (trackCount > 0) {
    uploadTracks();
    glUseProgram(trackProgram_.id());
    glUniformMatrix4fv(trackProgram_.uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(view.viewProjection));
    glUniform3fv(trackProgram_.uniform("uEye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(trackProgram_.uniform("uLight"), 1, glm::value_ptr(light));
    glUniform1f(trackProgram_.uniform("uNow"), static_cast<float>(view.now));
    glUniform1f(trackProgram_.uniform("uFade"), WheelTracks::kFade);
    glUniform1f(trackProgram_.uniform("uFar"), std::min(quality.farDistance, kTrackFar));
    // Over the road and the land, which lie where the tracks are: pulled a little nearer than the
    // road is over the land.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-4.0f, -8.0f);
    glBindVertexArray(trackVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(trackCount));
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats_.trackSegments = static_cast<int>(trackCount);
    ++stats_.drawCalls;
  }

  if (particles.live() > 0) {
    particleStaging_.clear();
    particleStaging_.reserve(particles.capacity());
    for (const Particle& p : particles.particles()) {
      const float fade = 1.0f - p.age / p.life;
      // Quickly in, slowly out.
      const float alpha = p.color.a * std::min(p.age * 12.0f, 1.0f) * fade;
      particleStaging_.push_back({{p.position.x, p.position.y, p.position.z, p.size},
                                  {byteOf(p.color.r), byteOf(p.color.g), byteOf(p.color.b), byteOf(alpha)}});
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const std::size_t capacity = std::max<std::size_t>(particles.capacity(), 1);
    const auto stride = sizeof(ParticleInstance);
    if (particleRoom_ < capacity) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * stride), nullptr, GL_DYNAMIC_DRAW);
      particleRoom_ = capacity;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(particleStaging_.size() * stride),
                    particleStaging_.data());
    glUseProgram(particleProgram_.id());
    glUniformMatrix4fv(particleProgram_.uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(view.viewProjection));
    glUniform3fv(particleProgram_.uniform("uRight"), 1, glm::value_ptr(right));
    glUniform3fv(particleProgram_.uniform("uUp"), 1, glm::value_ptr(up));
    glUniform3fv(particleProgram_.uniform("uEye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(particleProgram_.uniform("uLight"), 1, glm::value_ptr(light));
    glUniform1f(particleProgram_.uniform("uFar"), far);
    glBindVertexArray(particleVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleStaging_.size()));
    stats_.particles = static_cast<int>(particleStaging_.size());
    ++stats_.drawCalls;
  }

  if (snowing) {
    glUseProgram(snowProgram_.id());
    const glm::vec3 centre =
        view.eye + glm::normalize(glm::vec3(forward.x, 0, forward.z) + glm::vec3(0, 1e-4f, 0)) * kSnowAhead;
    glUniformMatrix4fv(snowProgram_.uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(view.viewProjection));
    glUniform3fv(snowProgram_.uniform("uEye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(snowProgram_.uniform("uCentre"), 1, glm::value_ptr(centre));
    glUniform3fv(snowProgram_.uniform("uBox"), 1, glm::value_ptr(kSnowBox));
    glUniform3fv(snowProgram_.uniform("uLight"), 1, glm::value_ptr(light));
    // Seconds within a long cycle: a float keeps its fractions, and the flakes' wrapping hides the seam.
    glUniform1f(snowProgram_.uniform("uTime"), static_cast<float>(std::fmod(view.now, 1200.0)));
    glUniform1f(snowProgram_.uniform("uPixel"), 2.0f * std::tan(glm::radians(view.fieldOfView) / 2) /
                                                    static_cast<float>(std::max(view.height, 1)));
    glBindVertexArray(snowVao_);
    glDrawArrays(GL_POINTS, 0, quality.snowflakes);
    stats_.snowflakes = quality.snowflakes;
    ++stats_.drawCalls;
  }

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace window
