// SPDX-License-Identifier: MIT
// Shaders on a real OpenGL 3.3 core context (run under a virtual display): the renderer's own
// all build, one that does not compile comes back with the driver's log naming the error, the
// shadow's edge finding leaves the picture as the filter everywhere draws it, and multisampling
// smooths a hard edge at full size and in a smaller 3-D view.
#include "platform/render/gl/gl_program.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <vector>

#include "platform/render/gl/gl_renderer.h"

namespace {

constexpr int kW = 320, kH = 240;

class GlContext : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("gl test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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

// Ground, a block standing on it, a tilted slab over it, a car-sized box, a thin pole and a
// thin bar, seen from close by with the sun low: shadow edges across the ground, over the block's
// faces and on the slab, faces turned from the sun, and plain lit and shadowed ground.
platform::DrawList shadowScene() {
  using Shape = platform::MeshRenderer::Shape;
  platform::DrawList list;
  list.camera.present = true;
  // Close, so that a texel of the shadow map covers several pixels.
  list.camera.eye = {-1.5f, 3.0f, -2.5f};
  list.camera.forward = glm::normalize(glm::vec3(-2.0f, 0.0f, 1.0f) - list.camera.eye);
  list.camera.pose = glm::inverse(
      glm::lookAt(list.camera.eye, list.camera.eye + list.camera.forward, glm::vec3(0, 1, 0)));
  list.sky.present = true;
  list.sky.sunDirection = glm::normalize(glm::vec3(0.6f, 0.5f, -0.3f));
  auto mesh = [&](Shape shape, glm::vec3 at, glm::vec3 size, glm::vec4 color, float tilt = 0.0f) {
    platform::DrawMesh m;
    m.shape = shape;
    m.model = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), at), tilt, {0, 0, 1}), size);
    m.color = color;
    list.meshes.push_back(m);
  };
  mesh(Shape::Plane, {0, 0, 0}, {30, 1, 30}, {0.6f, 0.6f, 0.55f, 1});
  mesh(Shape::Box, {0, 1, 0}, {2, 2, 2}, {0.8f, 0.3f, 0.2f, 1});
  mesh(Shape::Box, {-2.5f, 2.5f, 2.0f}, {3, 0.2f, 2}, {0.3f, 0.5f, 0.8f, 1}, 0.4f);
  mesh(Shape::Box, {2.0f, 0.6f, -3.0f}, {1.8f, 1.2f, 4}, {0.9f, 0.9f, 0.2f, 1}, 0.1f);
  // Thinner than a texel of the map: a shadow that a coarse look at the map would miss.
  mesh(Shape::Box, {-1.2f, 1.5f, -1.2f}, {0.03f, 3, 0.03f}, {0.9f, 0.9f, 0.9f, 1});
  mesh(Shape::Box, {-2.0f, 1.2f, -0.5f}, {2.5f, 0.03f, 0.03f}, {0.9f, 0.9f, 0.9f, 1}, 0.3f);
  return list;
}

std::vector<std::uint8_t> drawn(platform::gl::Renderer& r, const platform::DrawList& list) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 2; ++i) r.draw(list, kW, kH);  // the first frame makes the textures
  r.readPixels(kW, kH, rgb);
  return rgb;
}

TEST_F(GlContext, FindingShadowEdgesLeavesThePictureAsTheFilterEverywhere) {
  for (platform::ShadowQuality q : {platform::ShadowQuality::Low, platform::ShadowQuality::High}) {
    platform::gl::Renderer r;
    std::string error;
    ASSERT_TRUE(r.init(error)) << error;
    r.setShadowQuality(q);
    const platform::DrawList list = shadowScene();
    const auto found = drawn(r, list);
    r.setShadowFilterEverywhere(true);
    const auto everywhere = drawn(r, list);
    r.setShadowQuality(platform::ShadowQuality::Off);
    const auto unshadowed = drawn(r, list);
    int differ = 0, shadowed = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
      differ += found[i] != everywhere[i];
      shadowed += everywhere[i] + 8 < unshadowed[i];
    }
    EXPECT_EQ(differ, 0) << platform::shadowQualityWord(q);
    EXPECT_GT(shadowed, 3 * kW * kH / 100) << "the scene must have shadows to find edges in";
  }
}

// A bright slab turned 20 degrees before a dark wall, unshadowed: four long edges at angles
// a single sample per pixel draws as staircases of the two colours only.
platform::DrawList edgeScene() {
  using Shape = platform::MeshRenderer::Shape;
  platform::DrawList list;
  list.camera.present = true;
  list.camera.pose = glm::inverse(glm::lookAt(glm::vec3(0.0f), {0, 0, 1}, {0, 1, 0}));
  auto mesh = [&](glm::vec3 at, glm::vec3 size, glm::vec4 color, float emission, float turn) {
    platform::DrawMesh m;
    m.shape = Shape::Box;
    m.model = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), at), turn, {0, 0, 1}), size);
    m.color = color;
    m.emission = emission;
    list.meshes.push_back(m);
  };
  mesh({0, 0, 20}, {60, 60, 1}, {0.02f, 0.02f, 0.02f, 1}, 0.0f, 0.0f);
  mesh({0, 0, 10}, {5, 4, 0.5f}, {1, 1, 1, 1}, 1.0f, glm::radians(20.0f));
  return list;
}

struct EdgeFigures {
  int between = 0;  // pixels neither near the wall's grey nor near the slab's white
  int levels = 0;   // distinct greys among them
};

EdgeFigures edgeFigures(const std::vector<std::uint8_t>& rgb) {
  int lo = 255, hi = 0;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    lo = std::min<int>(lo, rgb[i]), hi = std::max<int>(hi, rgb[i]);
  EdgeFigures f;
  std::set<int> levels;
  const int margin = (hi - lo) / 8;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    if (rgb[i] > lo + margin && rgb[i] < hi - margin) {
      ++f.between;
      levels.insert(rgb[i]);
    }
  f.levels = static_cast<int>(levels.size());
  return f;
}

// Small: the software rasterisers these checks run on pay dearly for each sample.
TEST_F(GlContext, MultisamplingSmoothsAHardEdge) {
  constexpr int w = 160, h = 120;
  platform::gl::Renderer r;
  std::string error;
  ASSERT_TRUE(r.init(error, 0)) << error;
  r.setShadowQuality(platform::ShadowQuality::Off);
  const platform::DrawList list = edgeScene();
  r.draw(list, w, h);  // makes the textures
  auto frame = [&] {
    std::vector<std::uint8_t> rgb;
    r.draw(list, w, h);
    r.readPixels(w, h, rgb);
    return edgeFigures(rgb);
  };
  for (float scale : {1.0f, 0.5f}) {
    r.setRenderScale(scale);
    r.setSamples(0);
    ASSERT_EQ(r.samples(), 0);
    const EdgeFigures off = frame();
    r.setSamples(4);
    ASSERT_EQ(r.samples(), 4) << "the driver must have 4 samples for this check";
    const EdgeFigures on = frame();
    std::printf("view at %.1f: %d pixels in %d greys between without, %d in %d with 4 samples\n",
                scale, off.between, off.levels, on.between, on.levels);
    if (scale == 1.0f) {
      EXPECT_LT(off.between, 10) << "a single sample draws the edge in its two colours";
      EXPECT_GT(on.between, 70) << "the slab's outline is some 120 pixels long";
    } else {
      // Stretching a smaller view blends its pixels too, but only in a few fixed steps.
      EXPECT_GT(on.levels, off.levels + 8);
    }
  }
}

// Anisotropic filtering multiplies a software rasteriser's work for every textured pixel; the
// full tier takes it where the driver has it.
TEST_F(GlContext, TexturesAreFilteredAnisotropicallyOnlyOnTheFullTier) {
  platform::gl::Renderer r;
  std::string error;
  ASSERT_TRUE(r.init(error, 0, 1)) << error;
  platform::DrawList list;
  list.camera.present = true;
  r.draw(list, 64, 48);
  EXPECT_EQ(r.anisotropy(), 1.0f);
  r.setSoftwareTier(0);
  r.draw(list, 64, 48);
  GLfloat most = 1.0f;
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
  EXPECT_EQ(r.anisotropy(), std::min(most, 8.0f));
  r.setSoftwareTier(1);
  r.draw(list, 64, 48);
  EXPECT_EQ(r.anisotropy(), 1.0f);
}

// A rounded quad leaves its corners to what is behind it and fills the rest, edges included;
// a ring fills only the band of its width.
TEST_F(GlContext, RoundedQuadsCutTheirCorners) {
  platform::gl::Renderer r;
  std::string error;
  ASSERT_TRUE(r.init(error)) << error;
  platform::DrawList list;
  list.clearColor = {0, 0, 0, 1};
  platform::DrawQuad q;
  q.rect = {{40, 40}, {200, 140}};  // window pixels, y up
  q.color = {1, 1, 1, 1};
  q.radius = 20.0f;
  list.ui.push_back(q);
  std::vector<std::uint8_t> rgb;
  r.draw(list, kW, kH);
  r.readPixels(kW, kH, rgb);
  auto at = [&](int x, int yUp) {
    return rgb[(static_cast<std::size_t>(kH - 1 - yUp) * kW + x) * 3];
  };
  EXPECT_LT(at(42, 42), 20) << "a corner";
  EXPECT_LT(at(197, 137), 20) << "the opposite corner";
  EXPECT_GT(at(120, 90), 240) << "the middle";
  EXPECT_GT(at(41, 90), 240) << "the middle of a side";
  EXPECT_GT(at(120, 139), 240) << "the middle of the top";

  // As a ring (the focus ring), only a band inside the edge.
  list.ui.back().outline = 6.0f;
  r.draw(list, kW, kH);
  r.readPixels(kW, kH, rgb);
  EXPECT_LT(at(42, 42), 20) << "a ring's corner";
  EXPECT_LT(at(120, 90), 20) << "inside the ring";
  EXPECT_GT(at(42, 90), 240) << "the ring's side";
  EXPECT_LT(at(50, 90), 20) << "past the ring's width";
}

// An icon is its own cell of the atlas, the right way up: a lock drawn 128 pixels a side has
// its shackle (open in the middle) on top of its body (solid but for the keyhole), and takes the
// quad's colour.
TEST_F(GlContext, AnIconIsDrawnFromItsCellTheRightWayUp) {
  platform::gl::Renderer r;
  std::string error;
  ASSERT_TRUE(r.init(error)) << error;
  platform::DrawList list;
  list.clearColor = {0, 0, 0, 1};
  platform::DrawQuad q;
  q.rect = {{100, 100}, {228, 228}};  // window pixels, y up
  q.color = {1, 0, 0, 1};
  q.icon = platform::Icon::Shape::Lock;
  list.ui.push_back(q);
  std::vector<std::uint8_t> rgb;
  r.draw(list, kW, kH);
  r.readPixels(kW, kH, rgb);
  // A point of the icon's own frame (-1..1, y up) as its red and green.
  auto at = [&](float x, float y, int channel = 0) {
    const int px = 164 + static_cast<int>(std::lround(x * 64.0f));
    const int py = 164 + static_cast<int>(std::lround(y * 64.0f));
    return rgb[(static_cast<std::size_t>(kH - 1 - py) * kW + px) * 3 + channel];
  };
  EXPECT_GT(at(0.4f, -0.5f), 200) << "the body, low down";
  EXPECT_LT(at(0.4f, -0.5f, 1), 30) << "in the quad's colour";
  EXPECT_LT(at(0.0f, -0.3f), 30) << "the keyhole";
  EXPECT_GT(at(0.36f, 0.3f), 200) << "the shackle's side";
  EXPECT_LT(at(0.0f, 0.4f), 30) << "inside the shackle";
  EXPECT_LT(at(0.0f, 0.9f), 30) << "above it all";
  EXPECT_LT(at(0.9f, 0.0f), 30) << "beside it";
}

// What a screenshot saves: three bytes a pixel in red, green, blue order, the top row first,
// whatever the driver reads the frame as.
TEST_F(GlContext, ReadPixelsGivesRgbTopRowFirst) {
  platform::gl::Renderer r;
  std::string error;
  ASSERT_TRUE(r.init(error)) << error;
  platform::DrawList list;
  list.clearColor = {0, 0, 1, 1};
  platform::DrawQuad q;
  q.rect = {{0, kH - 20}, {30, kH}};  // window pixels, y up: the top left corner
  q.color = {1, 0, 0, 1};
  list.ui.push_back(q);
  r.draw(list, kW, kH);
  std::vector<std::uint8_t> rgb;
  r.readPixels(kW, kH, rgb);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kW) * kH * 3);
  auto pixel = [&](int x, int yDown) {
    const std::size_t i = (static_cast<std::size_t>(yDown) * kW + x) * 3;
    return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0})) << "the top left corner";
  EXPECT_EQ(pixel(29, 19), (std::vector<int>{255, 0, 0})) << "the red quad's last pixel";
  EXPECT_EQ(pixel(30, 0), (std::vector<int>{0, 0, 255})) << "right of it";
  EXPECT_EQ(pixel(0, 20), (std::vector<int>{0, 0, 255})) << "under it";
  EXPECT_EQ(pixel(kW - 1, kH - 1), (std::vector<int>{0, 0, 255})) << "the bottom right corner";
}

}  // namespace
