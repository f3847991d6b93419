// SPDX-License-Identifier: MIT
#include "platform/render/gl/gl_program.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/gl/gl_api.h"

namespace platform::gl {

namespace {

// The shaders are written once, for desktop GLSL 3.30. GLSL ES 3.00 takes the same text with
// its own version line and default precisions (it has none for floats in a fragment shader,
// nor for array and shadow samplers in either stage).
std::string forThisGl(const char* source) {
#ifdef GL_API_ES
  constexpr std::string_view desktop = "#version 330 core\n";
  std::string_view text(source);
  // GLSL accepts a version directive only at the very start, so the desktop line has to go before
  // the ES header is put in front; a source that opens any other way keeps its text whole.
  if (text.substr(0, desktop.size()) == desktop) text.remove_prefix(desktop.size());
  return std::string(
             "#version 300 es\n"
             "precision highp float;\n"
             "precision highp int;\n"
             "precision highp sampler2D;\n"
             "precision highp sampler2DArray;\n"
             "precision highp sampler2DShadow;\n") +
         std::string(text);
#else
  return source;
#endif
}

std::string shaderLog(GLuint s) {
  GLint n = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
  // GL's length counts the closing zero and is 0 when there is no log; the one zeroed byte kept
  // then makes the result an empty string.
  std::vector<char> log(static_cast<std::size_t>(std::max(n, 1)));
  glGetShaderInfoLog(s, n, nullptr, log.data());
  return log.data();
}

// On success the caller owns the returned shader; on failure nothing is left to delete, and
// `error` is written only then.
GLuint compile(GLenum kind, const char* source, const std::string& what, std::string& error) {
  const GLuint s = glCreateShader(kind);
  const std::string text = forThisGl(source);
  const char* lines = text.c_str();
  glShaderSource(s, 1, &lines, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The log belongs to the shader object, so it is read before the delete.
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
    // The vertex shader already compiled and no program holds it yet, so it is released here.
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it: the program keeps both until it is deleted itself,
  // so no path below has to release them.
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
