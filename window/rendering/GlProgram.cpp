/*
 * Compiles a vertex and a fragment shader and links them into one program, stopping at the first
 * step that fails with its log in the caller's string.
 */
#include "window/rendering/GlProgram.h"

#include <vector>

namespace window {

namespace {

GLuint compile(GLenum type, const char* source, std::string& problem) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one zeroed char, so that log.data() is a valid empty string when there is no log.
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  problem = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

bool GlProgram::build(const char* vertexSource, const char* fragmentSource, std::string& problem) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, problem);
  if (!vs) return false;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, problem);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // The linked program no longer needs them: deleting only marks attached shaders, and GL frees
  // them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  // A log longer than 1023 characters is cut off.
  char log[1024] = {};
  glGetProgramInfoLog(program_, sizeof log, nullptr, log);
  problem = std::string("shader program: ") + log;
  return false;
}

}  // namespace window
