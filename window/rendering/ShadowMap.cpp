#include "window/rendering/ShadowMap.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace window {

namespace {

// Depth only: the rasterizer writes no colour and runs next to nothing per pixel.
const char* kDepthVertex = R"(#version 300 es
uniform mat4 uLightViewProjection;
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
void main() {
  gl_Position = uLightViewProjection * (aModel * vec4(aPos, 1.0));
}
)";

const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// How far along the sun's rays the map reaches either side of its centre: tall trees and the bus
// on a rise both fit.
constexpr float kDepthReach = 60.0f;

}  // namespace

ShadowMap::~ShadowMap() {
  release();
}

void ShadowMap::release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  framebuffer_ = texture_ = 0;
  size_ = 0;
}

bool ShadowMap::init(std::string& problem) {
  return depth_.build(kDepthVertex, kDepthFragment, problem);
}

glm::mat4 ShadowMap::lightViewProjection(const glm::vec3& centre, const glm::vec3& toSun, float reach,
                                         int size) {
  const glm::vec3 up = std::fabs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The sun's turn alone, about the world's origin: the map's grid is the same for every centre.
  const glm::mat4 turn = glm::lookAtLH(glm::vec3(0), -toSun, up);
  glm::vec3 at(turn * glm::vec4(centre, 1.0f));
  const float texel = 2.0f * reach / static_cast<float>(size > 0 ? size : 1);
  at.x = std::floor(at.x / texel) * texel;
  at.y = std::floor(at.y / texel) * texel;
  return glm::orthoLH_NO(at.x - reach, at.x + reach, at.y - reach, at.y + reach, at.z - kDepthReach,
                         at.z + kDepthReach) *
         turn;
}

glm::mat4 ShadowMap::begin(const glm::vec3& centre, const glm::vec3& toSun, float reach, int size) {
  if (size != size_) {
    release();
    size_ = size;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }
  const glm::mat4 light = lightViewProjection(centre, toSun, reach, size);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size, size);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glClearDepthf(1.0f);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Pushed away from the sun a little by its slope, so a lit face does not shade itself in stripes.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(depth_.id());
  glUniformMatrix4fv(depth_.uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(light));
  // From clip space's -1..1 to the texture's 0..1, depth as well.
  const glm::mat4 bias =
      glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  return bias * light;
}

}  // namespace window
