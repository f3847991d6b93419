// SPDX-License-Identifier: MIT
#include "platform/render/gl/gl_program.h"

#include <epoxy/gl.h>

#include <vector>

namespace platform::gl {

namespace {

std::string shaderLog(GLuint s) {
  GLint n = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
  std::vector<char> log(static_cast<std::size_t>(std::max(n, 1)));
  glGetShaderInfoLog(s, n, nullptr, log.data());
  return log.data();
}

GLuint compile(GLenum kind, const char* source, const std::string& what, std::string& error) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = "the " + what + " shader does not compile:\n" + shaderLog(s);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

unsigned buildProgram(const char* name, const char* vertex, const char* fragment,
                      std::string& error) {
  const std::string base(name);
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex, base + " vertex", error);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, base + " fragment", error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> log(static_cast<std::size_t>(std::max(n, 1)));
    glGetProgramInfoLog(p, n, nullptr, log.data());
    error = "the " + base + " shaders do not link:\n" + log.data();
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace platform::gl
