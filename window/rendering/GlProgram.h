#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace window {

// A linked shader program of GLSL ES 3.00 (what WebGL 2 runs too). Owns the GL object.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // False with `problem` holding the compiler's or linker's log.
  bool build(const char* vertexSource, const char* fragmentSource, std::string& problem);
  GLuint id() const { return program_; }
  GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }

 private:
  GLuint program_ = 0;
};

}  // namespace window
