// SPDX-License-Identifier: MIT
// Shaders on a real OpenGL 3.3 core context (run under a virtual display): the renderer's own
// all build, and one that does not compile comes back with the driver's log naming the error.
#include "platform/render/gl/gl_program.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/render/gl/gl_renderer.h"

namespace {

class GlContext : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("gl test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

TEST_F(GlContext, TheRenderersShadersBuild) {
  platform::gl::Renderer r;
  std::string error;
  EXPECT_TRUE(r.init(error)) << error;
}

TEST_F(GlContext, AShaderThatDoesNotCompileComesBackWithItsLog) {
  const char* vs = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* broken = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(undeclared); }\n";
  std::string error;
  EXPECT_EQ(platform::gl::buildProgram("test", vs, broken, error), 0u);
  EXPECT_NE(error.find("the test fragment shader does not compile"), std::string::npos) << error;
  EXPECT_NE(error.find("undeclared"), std::string::npos) << "the driver's log: " << error;
}

}  // namespace
