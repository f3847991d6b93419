// SPDX-License-Identifier: MIT
// Instanced draws from one vertex buffer of every shape; per-frame data goes into one stream
// buffer that is orphaned each frame.
#include "platform/render/gl/gl_renderer.h"

#include "platform/render/gl/gl_api.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <optional>

#include "platform/render/frustum.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/gl_shaders.h"
#include "platform/render/gl/gl_text.h"
#include "platform/render/icon_atlas.h"
#include "platform/render/particle_billboards.h"
#include "platform/render/procedural_textures.h"
#include "platform/render/render_scale.h"
#include "platform/render/shape_meshes.h"

namespace platform::gl {

namespace {

constexpr float kShadowRadius = 30.0f;  // metres of the view the shadow map covers
// The low quality's share of the scenery's and the far ground's distances (its view size is
// in render_scale.h).
constexpr float kLowReach = 0.5f;

struct Instance {
  glm::mat4 model;
  glm::vec4 color;
  glm::vec4 params;     // texture layer, emission, gloss, tile metres (negative: across)
  glm::vec4 uv;         // offset, scale
  glm::vec4 normal[3];  // the normal matrix (inverse transpose), columns; w unused
};

// A vertex of a code-made mesh: its own colour, and the texture of its surface.
struct CodeVertex {
  glm::vec3 position, normal;
  glm::vec4 color;    // alpha 0: the vertex's own colour (see shape_meshes.h)
  glm::vec2 surface;  // texture layer (-1: none), metres per tile
};

struct UiVertex {
  glm::vec2 pos, uv;
  glm::vec4 color;
  glm::vec2 local{0.0f};  // pixels from the quad's centre
  glm::vec4 box{0.0f};    // the quad's half size, its corners' radius (0: square), its ring's width
};

// A box-filtered half-size copy of a square RGBA picture of `size` pixels.
std::vector<std::uint8_t> halved(const std::vector<std::uint8_t>& img, int size) {
  const int h = std::max(1, size / 2);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(h) * h * 4);
  auto at = [&](int x, int y, int k) {
    const std::size_t i =
        static_cast<std::size_t>(std::min(y, size - 1)) * size + std::min(x, size - 1);
    return static_cast<int>(img[i * 4 + k]);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < h; ++x)
      for (int k = 0; k < 4; ++k)
        out[(static_cast<std::size_t>(y) * h + x) * 4 + k] =
            static_cast<std::uint8_t>((at(2 * x, 2 * y, k) + at(2 * x + 1, 2 * y, k) +
                                       at(2 * x, 2 * y + 1, k) + at(2 * x + 1, 2 * y + 1, k) + 2) /
                                      4);
  return out;
}

#ifdef __EMSCRIPTEN__
EM_JS(void, rasteriserName, (char* out, int size), {
  var e = GLctx.getExtension("WEBGL_debug_renderer_info");
  stringToUTF8(e ? String(GLctx.getParameter(e.UNMASKED_RENDERER_WEBGL)) : "", out, size);
});
#endif

// Software rasterizers pay for multisampling in every pixel and in memory (some 24 MB at
// 1280 x 720); they draw without it unless asked.
bool softwareDriver() {
#ifdef __EMSCRIPTEN__
  // WebGL names itself, not the rasteriser behind it; the browser tells that on request.
  char unmasked[128] = {};
  rasteriserName(unmasked, sizeof unmasked);
  const std::string name = unmasked;
  if (name.find("SwiftShader") != std::string::npos) return true;
#else
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = r ? r : "";
#endif
  for (const char* soft : {"llvmpipe", "softpipe", "SWR", "Software"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

// Anisotropic filtering where the driver has it (an extension before OpenGL 4.6); 1 if not.
float anisotropyOfDriver() {
#ifdef GL_API_ES
  return 1.0f;  // WebGL hands the extension out only when asked for by name; not asked yet
#else
  if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") &&
      !epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
    return 1.0f;
  GLfloat most = 1.0f;
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
  return most;
#endif
}
constexpr float kAnisotropy = 8.0f;

GLint loc(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// Whether the window's framebuffer stores sRGB, so that with GL_FRAMEBUFFER_SRGB on the driver
// encodes linear light as each pixel is written (cheaper than a pow() per pixel in a shader).
bool framebufferEncodes() {
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
#ifdef GL_API_ES
  // ES has no switch for the encoding (and WebGL's canvas is never sRGB): the shaders do it.
  return false;
#else
  GLint encoding = GL_LINEAR;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                        GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
  return glGetError() == GL_NO_ERROR && encoding == GL_SRGB;
#endif
}

glm::vec3 toLinear(glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }

float radiusOf(const glm::mat4& m) {
  return 0.87f * std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                           glm::length(glm::vec3(m[2]))});
}

}  // namespace

struct Renderer::State {
  GLuint mesh = 0, shadow = 0, sky = 0, particle = 0, ui = 0;  // programs
  GLuint rangeBlock = 0, rangeWiden = 0;                       // the shadow's depth range
  GLuint shapeVao = 0, shapeVbo = 0, instanceVbo = 0;
  std::array<GLint, kShapeCount> first{}, count{};
  std::array<GLint, kShapeCount> farFirst{}, farCount{};  // the lighter version, or the shape
  // Instanced scenery: per shape and distance (near, far) a vertex array whose layout is set
  // once at start-up (the shape's vertices and, per instance, its own buffer from the start),
  // so a frame only refills the buffer and draws.
  std::array<GLuint, kShapeCount> sceneryVao{}, sceneryVbo{}, farVao{}, farVbo{};
  std::array<std::vector<SceneryInstance>, kShapeCount> scenery;     // this frame's, casters first
  std::array<std::vector<SceneryInstance>, kShapeCount> sceneryFar;  // drawn lighter
  std::array<std::size_t, kShapeCount> sceneryCasters{};
  std::vector<VisibleInstances> visible;
  GLuint particleVao = 0, particleVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, white = 0;
  GLuint icons = 0;  // the icon atlas
  IconAtlas iconAtlas;
  GLuint emptyVao = 0;
  GLuint textures = 0;  // the procedural texture array
  std::vector<ProceduralTexture> textureInfo;
  GLuint shadowFbo = 0, shadowMap = 0;
  int shadowSize = 1024;  // the map's texels along a side, as last allocated
  // The map's nearest and farthest depth per 4 x 4 block ([0]), then over the blocks around
  // each ([1]); the mesh shader reads [1] to skip the filter away from shadow edges.
  std::array<GLuint, 2> rangeFbo{}, rangeMap{};
  GLuint depthSampler = 0;  // reads the map's depths without comparing them

  void sizeRange() {
    const int n = std::max(1, shadowSize / 4);
    for (GLuint t : rangeMap) {
      glBindTexture(GL_TEXTURE_2D, t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RG32F, n, n, 0, GL_RG, GL_FLOAT, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // After the map is drawn: its depth range, in two passes of a few texels each per block.
  void drawRange() {
    const int n = std::max(1, shadowSize / 4);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glViewport(0, 0, n, n);
    glBindVertexArray(emptyVao);
    glActiveTexture(GL_TEXTURE3);
    glBindFramebuffer(GL_FRAMEBUFFER, rangeFbo[0]);
    glUseProgram(rangeBlock);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glBindSampler(3, depthSampler);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindSampler(3, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, rangeFbo[1]);
    glUseProgram(rangeWiden);
    glBindTexture(GL_TEXTURE_2D, rangeMap[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  TextCache text;
  std::vector<Instance> instances;
  std::vector<Billboard> billboards;
  std::vector<UiVertex> uiVertices;
  bool made3d = false;
  bool shadows = false;
  std::uint64_t frames = 0;
  // Multisampling into a framebuffer of our own, resolved into the window's.
  int samples = 0;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  int msaaW = 0, msaaH = 0, msaaSamples = 0;
  bool software = false;
  bool detectedSoftware = false;
  // Anisotropic filtering of the textures: the road and the ground are seen at a glancing
  // angle, where plain mipmapping blurs them within metres of the car. Not on the software
  // tier: there it multiplies the cost of every textured pixel (the sky's clouds take seconds
  // a frame under llvmpipe).
  float mostAnisotropy = 1.0f, anisotropy = 1.0f;  // the driver's most, and the one set
  void filterTextures() {
    const float wanted = software ? 1.0f : std::min(mostAnisotropy, kAnisotropy);
    if (wanted == anisotropy || mostAnisotropy <= 1.0f) return;
    glBindTexture(GL_TEXTURE_2D_ARRAY, textures);
    glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, wanted);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    anisotropy = wanted;
  }
  int samplesAsked = -1, mostSamples = 0;  // -1: the tier picks
  bool encodes = false;  // the framebuffers store sRGB and the lit shaders write linear light
  // A 3-D view smaller than the window: drawn into a framebuffer of our own, then stretched.
  float renderScale = 0.0f;  // 0: auto (see render_scale.h)
  bool low = false;          // the low quality
  GLuint scaledFbo = 0, scaledColor = 0, scaledDepth = 0;
  int scaledW = 0, scaledH = 0;

  void make3d();

  // Uniform locations, asked of the driver once per program and name: a frame sets a score of
  // uniforms, and each query is a string lookup inside the driver.
  struct Location {
    GLuint program;
    const char* name;
    GLint at;
  };
  std::vector<Location> locations;
  GLint uniform(GLuint program, const char* name) {
    for (const Location& l : locations)
      if (l.program == program && std::strcmp(l.name, name) == 0) return l.at;
    locations.push_back({program, name, glGetUniformLocation(program, name)});
    return locations.back().at;
  }

  // Code-made meshes (a level's road) uploaded once each, dropped when their owner lets go.
  struct CodeMesh {
    std::weak_ptr<const TriangleMesh> source;
    const TriangleMesh* key = nullptr;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    // Runs of triangles along the mesh (a road is written from its start to its finish), each
    // with a bounding sphere, so only those in view are drawn.
    struct Chunk {
      GLsizei first = 0, count = 0;        // indices
      GLsizei farFirst = 0, farCount = 0;  // its lighter version, after the mesh's own
      glm::vec3 centre{0.0f};
      float radius = 0.0f;
    };
    std::vector<Chunk> chunks;
    float farFrom = 0.0f;
  };
  std::vector<CodeMesh> codeMeshes;

  // The texture layer (-1: none) and metres per tile the mesh gives a surface.
  static glm::vec2 surfaceTexture(const TriangleMesh& m, TriangleMesh::Surface surface) {
    const auto i = static_cast<std::size_t>(surface);
    if (i >= m.materials.size() || m.materials[i].texture.empty()) return {-1.0f, 4.0f};
    return {static_cast<float>(proceduralTextureIndex(m.materials[i].texture.c_str())),
            m.materials[i].tile};
  }

  CodeMesh& codeMesh(const std::shared_ptr<const TriangleMesh>& m) {
    for (CodeMesh& c : codeMeshes)
      if (c.key == m.get() && !c.source.expired()) return c;
    CodeMesh c;
    c.source = m;
    c.key = m.get();
    std::vector<CodeVertex> v(m->positions.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i].position = m->positions[i];
      v[i].normal = i < m->normals.size() ? m->normals[i] : glm::vec3(0, 1, 0);
      const TriangleMesh::Surface surface =
          i < m->surfaces.size() ? m->surfaces[i] : TriangleMesh::Surface::Side;
      v[i].color =
          glm::vec4(i < m->colors.size() ? glm::vec3(m->colors[i]) : glm::vec3(0.8f), 0.0f);
      v[i].surface = surfaceTexture(*m, surface);
    }
    glGenVertexArrays(1, &c.vao);
    glBindVertexArray(c.vao);
    glGenBuffers(1, &c.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(CodeVertex)), v.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &c.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.ibo);
    std::vector<std::uint32_t> indices = m->indices;
    indices.insert(indices.end(), m->farIndices.begin(), m->farIndices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const std::size_t offsets[] = {offsetof(CodeVertex, position), offsetof(CodeVertex, normal),
                                   offsetof(CodeVertex, color)};
    const GLint sizes[] = {3, 3, 4};
    for (GLuint a = 0; a < 3; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, sizeof(CodeVertex),
                            reinterpret_cast<const void*>(offsets[a]));
    }
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 2, GL_FLOAT, GL_FALSE, sizeof(CodeVertex),
                          reinterpret_cast<const void*>(offsetof(CodeVertex, surface)));
    c.count = static_cast<GLsizei>(m->indices.size());
    c.farFrom = m->farFrom;
    std::vector<TriangleMesh::Part> parts = m->parts;
    if (parts.empty()) {
      constexpr std::uint32_t kChunk = 3 * 512;
      const auto n = static_cast<std::uint32_t>(m->indices.size());
      for (std::uint32_t first = 0; first < n; first += kChunk)
        parts.push_back({first, std::min(kChunk, n - first), 0, 0});
    }
    const auto farBase = static_cast<GLsizei>(m->indices.size());
    for (const TriangleMesh::Part& p : parts) {
      if (!p.count) continue;
      glm::vec3 lo(1e30f), hi(-1e30f);
      for (std::size_t k = p.first; k < p.first + p.count; ++k) {
        lo = glm::min(lo, m->positions[m->indices[k]]);
        hi = glm::max(hi, m->positions[m->indices[k]]);
      }
      c.chunks.push_back({static_cast<GLsizei>(p.first), static_cast<GLsizei>(p.count),
                          farBase + static_cast<GLsizei>(p.farFirst),
                          static_cast<GLsizei>(p.farCount), (lo + hi) * 0.5f,
                          glm::length(hi - lo) * 0.5f});
    }
    codeMeshes.push_back(c);
    return codeMeshes.back();
  }

  void dropStaleCodeMeshes() {
    for (auto it = codeMeshes.begin(); it != codeMeshes.end();)
      if (it->source.expired()) {
        glDeleteVertexArrays(1, &it->vao);
        glDeleteBuffers(1, &it->vbo);
        glDeleteBuffers(1, &it->ibo);
        it = codeMeshes.erase(it);
      } else {
        ++it;
      }
  }
  void sizeMsaa(int w, int h) {
    if (!samples || (w == msaaW && h == msaaH && samples == msaaSamples)) return;
    if (!msaaFbo) {
      glGenFramebuffers(1, &msaaFbo);
      glGenRenderbuffers(1, &msaaColor);
      glGenRenderbuffers(1, &msaaDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
#ifdef GL_API_ES
    // A multisampled picture is resolved into the window only from the window's own format,
    // which for a WebGL canvas without alpha has no alpha channel.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB8, w, h);
#else
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, encodes ? GL_SRGB8_ALPHA8 : GL_RGBA8,
                                     w, h);
#endif
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) samples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    msaaW = w;
    msaaH = h;
    msaaSamples = samples;
  }

  // False when the driver cannot make the framebuffer (the view is then drawn at full size).
  bool sizeScaled(int w, int h) {
    if (w == scaledW && h == scaledH) return scaledFbo != 0;
    if (!scaledFbo) {
      glGenFramebuffers(1, &scaledFbo);
      glGenRenderbuffers(1, &scaledColor);
      glGenRenderbuffers(1, &scaledDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, scaledColor);
    glRenderbufferStorage(GL_RENDERBUFFER, encodes ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledDepth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      glDeleteFramebuffers(1, &scaledFbo);
      scaledFbo = 0;
    }
    scaledW = w;
    scaledH = h;
    return ok;
  }

  ~State() {
    for (GLuint p : {mesh, shadow, sky, particle, ui, rangeBlock, rangeWiden})
      if (p) glDeleteProgram(p);
    GLuint buffers[] = {shapeVbo, instanceVbo, particleVbo, uiVbo};
    glDeleteBuffers(4, buffers);
    GLuint arrays[] = {shapeVao, particleVao, uiVao, emptyVao};
    glDeleteVertexArrays(4, arrays);
    GLuint tex[] = {white, icons, textures, shadowMap};
    glDeleteTextures(4, tex);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    glDeleteFramebuffers(2, rangeFbo.data());
    glDeleteTextures(2, rangeMap.data());
    if (depthSampler) glDeleteSamplers(1, &depthSampler);
    if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
    if (scaledFbo) glDeleteFramebuffers(1, &scaledFbo);
    GLuint scaledRb[] = {scaledColor, scaledDepth};
    glDeleteRenderbuffers(2, scaledRb);
    for (CodeMesh& c : codeMeshes) c.source.reset();
    dropStaleCodeMeshes();
    GLuint rb[] = {msaaColor, msaaDepth};
    glDeleteRenderbuffers(2, rb);
  }

  void instanceAttributes(std::size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto base = static_cast<std::uintptr_t>(firstInstance * sizeof(Instance));
    // Locations 3..9 and 11..13 (10 is a code-made mesh's surface).
    static const GLuint locations[] = {3, 4, 5, 6, 7, 8, 9, 11, 12, 13};
    for (GLuint i = 0; i < 10; ++i) {
      glEnableVertexAttribArray(locations[i]);
      glVertexAttribPointer(
          locations[i], 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<const void*>(base + static_cast<std::uintptr_t>(i) * 16));
      glVertexAttribDivisor(locations[i], 1);
    }
  }
};

Renderer::Renderer() : s_(std::make_unique<State>()) {}
Renderer::~Renderer() = default;

int Renderer::samples() const { return s_->samples; }
float Renderer::anisotropy() const { return s_->anisotropy; }
bool Renderer::softwareTier() const { return s_->software; }
void Renderer::setRenderScale(float scale) {
  s_->renderScale = scale > 0.0f ? std::clamp(scale, kMinRenderScale, 1.0f) : 0.0f;
}
void Renderer::setSamples(int samples) {
  State& s = *s_;
  s.samplesAsked = samples;
  s.samples = samples < 0 ? std::min(s.software ? 0 : 4, s.mostSamples)
                          : std::clamp(samples, 0, s.mostSamples);
}
void Renderer::setSoftwareTier(int software) {
  State& s = *s_;
  s.software = software < 0 ? s.detectedSoftware : software != 0;
  if (s.samplesAsked < 0) s.samples = std::min(s.software ? 0 : 4, s.mostSamples);
}
float Renderer::renderScale() const { return s_->renderScale; }
void Renderer::setLowQuality(bool on) { s_->low = on; }
bool Renderer::lowQuality() const { return s_->low; }

bool Renderer::init(std::string& error, int samples, int software) {
  State& s = *s_;
  if (!s.text.hasFont()) {
    error = s.text.fontProblem();
    return false;
  }
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  s.mostSamples = static_cast<int>(most);
  s.samplesAsked = samples;
  s.detectedSoftware = softwareDriver();
  s.software = software < 0 ? s.detectedSoftware : software != 0;
  if (samples < 0) samples = s.software ? 0 : 4;
  s.samples = std::clamp(samples, 0, s.mostSamples);
  struct Source {
    GLuint* out;
    const char* name;
    const char* vs;
    const char* fs;
  };
  const Source sources[] = {
      {&s.mesh, "mesh", shaders::kMeshVertex, shaders::kMeshFragment},
      {&s.shadow, "shadow", shaders::kShadowVertex, shaders::kShadowFragment},
      {&s.sky, "sky", shaders::kSkyVertex, shaders::kSkyFragment},
      {&s.particle, "particle", shaders::kParticleVertex, shaders::kParticleFragment},
      {&s.ui, "UI", shaders::kUiVertex, shaders::kUiFragment},
      {&s.rangeBlock, "shadow range", shaders::kRangeVertex, shaders::kRangeBlockFragment},
      {&s.rangeWiden, "shadow range", shaders::kRangeVertex, shaders::kRangeWidenFragment},
  };
  s.encodes = framebufferEncodes();
  for (const Source& src : sources) {
    // The lit shaders leave the gamma to the framebuffer where it does it.
    std::string fs = src.fs;
    if (src.out == &s.mesh || src.out == &s.sky)
      fs.insert(fs.find('\n') + 1, std::string(s.encodes ? "#define FRAMEBUFFER_ENCODES 1\n" : "") +
                                       shaders::kLinearOut);
    if (!(*src.out = buildProgram(src.name, src.vs, fs.c_str(), error))) return false;
  }

  // Every shape in one buffer.
  std::vector<ShapeVertex> all;
  for (int i = 0; i < kShapeCount; ++i) {
    const auto v = shapeMesh(static_cast<MeshRenderer::Shape>(i));
    s.first[static_cast<std::size_t>(i)] = static_cast<GLint>(all.size());
    s.count[static_cast<std::size_t>(i)] = static_cast<GLint>(v.size());
    all.insert(all.end(), v.begin(), v.end());
  }
  for (std::size_t i = 0; i < kShapeCount; ++i) {
    const auto v = farShapeMesh(static_cast<MeshRenderer::Shape>(i));
    s.farFirst[i] = v.empty() ? s.first[i] : static_cast<GLint>(all.size());
    s.farCount[i] = v.empty() ? s.count[i] : static_cast<GLint>(v.size());
    all.insert(all.end(), v.begin(), v.end());
  }
  glGenVertexArrays(1, &s.shapeVao);
  glBindVertexArray(s.shapeVao);
  glGenBuffers(1, &s.shapeVbo);
  glBindBuffer(GL_ARRAY_BUFFER, s.shapeVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(ShapeVertex)),
               all.data(), GL_STATIC_DRAW);
  // The shapes' own attributes, in the bound vertex array.
  auto shapeLayout = [&s] {
    glBindBuffer(GL_ARRAY_BUFFER, s.shapeVbo);
    const std::size_t offsets[] = {offsetof(ShapeVertex, position), offsetof(ShapeVertex, normal),
                                   offsetof(ShapeVertex, color)};
    const GLint sizes[] = {3, 3, 4};
    for (GLuint a = 0; a < 3; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                            reinterpret_cast<const void*>(offsets[a]));
    }
  };
  shapeLayout();
  glGenBuffers(1, &s.instanceVbo);
  s.instanceAttributes(0);

  glGenVertexArrays(kShapeCount, s.sceneryVao.data());
  glGenBuffers(kShapeCount, s.sceneryVbo.data());
  glGenVertexArrays(kShapeCount, s.farVao.data());
  glGenBuffers(kShapeCount, s.farVbo.data());
  for (std::size_t j = 0; j < 2 * kShapeCount; ++j) {
    const std::size_t k = j % kShapeCount;
    glBindVertexArray(j < kShapeCount ? s.sceneryVao[k] : s.farVao[k]);
    shapeLayout();
    glBindBuffer(GL_ARRAY_BUFFER, j < kShapeCount ? s.sceneryVbo[k] : s.farVbo[k]);
    auto perInstance = [](GLuint at, GLint size, std::size_t offset) {
      glEnableVertexAttribArray(at);
      glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, sizeof(SceneryInstance),
                            reinterpret_cast<const void*>(offset));
      glVertexAttribDivisor(at, 1);
    };
    for (GLuint c = 0; c < 4; ++c)
      perInstance(3 + c, 4, offsetof(SceneryInstance, model) + c * sizeof(glm::vec4));
    perInstance(7, 4, offsetof(SceneryInstance, tint));
    for (GLuint c = 0; c < 3; ++c)
      perInstance(11 + c, 3, offsetof(SceneryInstance, normal) + c * sizeof(glm::vec3));
    // Locations 8, 9 and 10 (texture, emission and gloss; texture offset; a code-made mesh's
    // surface) stay off: the constant values set before the scenery is drawn.
  }

  glGenVertexArrays(1, &s.particleVao);
  glBindVertexArray(s.particleVao);
  glGenBuffers(1, &s.particleVbo);
  glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                        reinterpret_cast<const void*>(offsetof(Billboard, position)));
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                        reinterpret_cast<const void*>(offsetof(Billboard, color)));
  glVertexAttribDivisor(1, 1);

  glGenVertexArrays(1, &s.uiVao);
  glBindVertexArray(s.uiVao);
  glGenBuffers(1, &s.uiVbo);
  glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, local)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, box)));
  glGenVertexArrays(1, &s.emptyVao);
  glVertexAttrib2f(10, -1.0f, 1.0f);  // the shapes' surface: the instance's texture
  glBindVertexArray(0);

  const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &s.white);
  glBindTexture(GL_TEXTURE_2D, s.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The icons: mipmapped, as a button's picture is drawn anywhere from a few dozen pixels down
  // to a dozen; the cells' clear borders keep the two smaller levels kept from mixing
  // neighbours.
  s.iconAtlas = makeIconAtlas();
  glGenTextures(1, &s.icons);
  glBindTexture(GL_TEXTURE_2D, s.icons);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.iconAtlas.size, s.iconAtlas.size, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, s.iconAtlas.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glUseProgram(s.mesh);
  glUniform1i(loc(s.mesh, "uTextures"), 0);
  glUniform1i(loc(s.mesh, "uShadow"), 1);
  glUniform1i(loc(s.mesh, "uShadowRange"), 2);
  glUniform1f(loc(s.mesh, "uPatchLayer"), static_cast<float>(proceduralTextureIndex("grass")));
  glUseProgram(s.rangeBlock);
  glUniform1i(loc(s.rangeBlock, "uDepth"), 3);
  glUseProgram(s.rangeWiden);
  glUniform1i(loc(s.rangeWiden, "uBlocks"), 3);
  glUseProgram(s.sky);
  glUniform1i(loc(s.sky, "uTextures"), 0);
  glUniform1i(loc(s.sky, "uCloudLayer"), proceduralTextureIndex("sky"));
  glUseProgram(s.ui);
  glUniform1i(loc(s.ui, "uTexture"), 0);
  glUseProgram(0);
  return true;
}

// The 3-D scene's textures and shadow map, made after the first frame is on screen (or for
// the first frame that shows the 3-D scene), so start-up does not wait for them.
void Renderer::State::make3d() {
  made3d = true;
  textureInfo = makeProceduralTextures();
  glGenTextures(1, &textures);
  glBindTexture(GL_TEXTURE_2D_ARRAY, textures);
  const auto layers = static_cast<GLsizei>(textureInfo.size());
  // Mipmaps made here: the driver's own generation takes tens of ms on software GL.
  for (int size = kTextureSize, mip = 0; size >= 1; size /= 2, ++mip) {
    glTexImage3D(GL_TEXTURE_2D_ARRAY, mip, GL_RGBA8, size, size, layers, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    for (GLint i = 0; i < layers; ++i) {
      std::vector<std::uint8_t>& img = textureInfo[static_cast<std::size_t>(i)].rgba;
      if (mip > 0) img = halved(img, size * 2);
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, mip, 0, 0, i, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      img.data());
    }
  }
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  mostAnisotropy = anisotropyOfDriver();
  for (auto& t : textureInfo) std::vector<std::uint8_t>().swap(t.rgba);  // on the GPU now

  glGenTextures(1, &shadowMap);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
  const GLenum noColour = GL_NONE;
  glDrawBuffers(1, &noColour);  // ES has only the plural form
  glReadBuffer(GL_NONE);
  shadows = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glGenSamplers(1, &depthSampler);
  glSamplerParameteri(depthSampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  glSamplerParameteri(depthSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(depthSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenTextures(2, rangeMap.data());
  glGenFramebuffers(2, rangeFbo.data());
  sizeRange();
  for (std::size_t i = 0; i < 2; ++i) {
    glBindTexture(GL_TEXTURE_2D, rangeMap[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, rangeFbo[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rangeMap[i], 0);
    shadows = shadows && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!shadows)
    std::fprintf(stderr, "stuntdrive: the driver cannot draw shadows; none are drawn\n");
}

void Renderer::prepareTexts(const std::vector<std::pair<std::string, int>>& texts) {
  for (const auto& [t, pixels] : texts) s_->text.get(t, pixels);
}

void Renderer::draw(const DrawList& list, int width, int height) {
  State& s = *s_;
  drawCalls_ = 0;
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
  const DrawCamera& cam = list.camera;

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1.0f);

  if (!s.made3d && (cam.present || s.frames > 0)) s.make3d();
  if (s.made3d) s.filterTextures();
  ++s.frames;
  if (cam.present) {
    // The view's own size: the window's, or a share of it stretched to fill the window after.
    // Multisampled, it is drawn into a framebuffer of that size first and resolved into the
    // scaled one (a resolve cannot stretch).
    int viewW = width, viewH = height;
    GLuint scaled = 0;
    if (const float scale = viewScale(s.renderScale, s.software, width, height, s.low);
        scale < 1.0f) {
      const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
      const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
      if (s.sizeScaled(w, h)) {
        viewW = w;
        viewH = h;
        scaled = s.scaledFbo;
      }
    }
    s.sizeMsaa(viewW, viewH);
    const GLuint target = s.samples ? s.msaaFbo : scaled;
    const glm::mat4 view = cam.view(), proj = cam.projection(aspect), viewProj = proj * view;
    const Frustum frustum(viewProj);
    const glm::vec3 sun = glm::normalize(list.sky.sunDirection);
    const SkyLight& light = list.sky.light;
    const glm::vec3 sunColor = light.sunColor * light.sunIntensity;
    const glm::vec3 horizon =
        toLinear(glm::vec3(list.sky.present ? list.sky.color : list.clearColor));
    const glm::vec3 skyAmbient =
        glm::mix(horizon, light.ambientSky, 0.5f) * light.ambientSkyStrength;
    const glm::vec3 groundAmbient = light.ambientGround;

    // Instances: opaque ones grouped by shape, then the see-through ones back to front.
    s.instances.clear();
    std::array<std::vector<const DrawMesh*>, kShapeCount> opaque;
    std::vector<std::pair<float, const DrawMesh*>> clear;
    std::vector<const DrawMesh*> code;  // code-made meshes: always drawn, always cast
    for (const DrawMesh& m : list.meshes) {
      if (m.shape == MeshRenderer::Shape::Triangles) {
        if (m.triangles && !m.triangles->empty()) code.push_back(&m);
        continue;
      }
      const glm::vec3 c(m.model[3]);
      const float r = radiusOf(m.model);
      const bool visible = frustum.sees(c, r);
      const auto shape = static_cast<std::size_t>(m.shape);
      if (shape >= kShapeCount || m.color.a <= 0.01f) continue;
      if (m.color.a < 0.99f) {
        if (visible) clear.emplace_back(glm::length(c - cam.eye), &m);
      } else {
        // Off-screen meshes still cast shadows into the view.
        if (visible || glm::length(c - cam.eye) < kShadowRadius * 2.5f + r)
          opaque[shape].push_back(&m);
      }
    }
    std::sort(clear.begin(), clear.end(), [](auto& a, auto& b) { return a.first > b.first; });
    auto instance = [&](const DrawMesh& m) {
      Instance in;
      in.model = m.model;
      in.color = m.color;
      float layer = -1.0f, tile = 1.0f;
      if (!m.texture.empty()) {
        const int i = proceduralTextureIndex(m.texture);
        if (i >= 0 && m.texture != "sky") {
          layer = static_cast<float>(i);
          const ProceduralTexture& t = s.textureInfo[static_cast<std::size_t>(i)];
          tile = t.across ? -t.tileMetres : t.tileMetres;
        }
      }
      in.params = {layer, m.emission, m.glossy ? 1.0f : 0.0f, tile};
      in.uv = {m.textureOffset, m.textureScale};
      const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m.model)));
      for (int k = 0; k < 3; ++k) in.normal[k] = glm::vec4(n[k], 0.0f);
      s.instances.push_back(in);
    };
    // In each group the shadow casters come first. Meshes far bigger than the shadow's reach
    // (the ground, a sky dome) only receive: cast, they would darken the whole view.
    std::array<std::size_t, kShapeCount + 1> groupStart{};
    std::array<std::size_t, kShapeCount> casters{};
    auto casts = [](const DrawMesh* m) { return radiusOf(m->model) < kShadowRadius * 2.0f; };
    auto nearer = [&](const DrawMesh* a, const DrawMesh* b) {
      return glm::length(glm::vec3(a->model[3]) - cam.eye) <
             glm::length(glm::vec3(b->model[3]) - cam.eye);
    };
    for (std::size_t k = 0; k < kShapeCount; ++k) {
      groupStart[k] = s.instances.size();
      // Near ones first, so the depth test spares the pixels behind them.
      std::sort(opaque[k].begin(), opaque[k].end(), nearer);
      auto split = std::stable_partition(opaque[k].begin(), opaque[k].end(), casts);
      casters[k] = static_cast<std::size_t>(split - opaque[k].begin());
      for (const DrawMesh* m : opaque[k]) instance(*m);
    }
    groupStart[kShapeCount] = s.instances.size();
    // Meshes as wide as the level (the terrain) go last and cast nothing: the rest covers most
    // of their pixels, and in the shadow map hills would only darken the road far from the car.
    const auto codeBackdrop = std::stable_partition(
        code.begin(), code.end(), [](const DrawMesh* m) { return !m->triangles->backdrop; });
    const std::size_t codeFront = static_cast<std::size_t>(codeBackdrop - code.begin());
    for (const DrawMesh* m : code) instance(*m);
    const std::size_t clearStart = s.instances.size();
    for (auto& [d, m] : clear) instance(*m);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.instances.size() * sizeof(Instance)),
                 nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(s.instances.size() * sizeof(Instance)),
                    s.instances.data());

    // Instanced scenery: the chunks in view, per shape one buffer with the ones that may cast
    // into the shadow map (near its centre) first.
    const glm::vec3 shadowCentre = cam.eye + cam.forward * (kShadowRadius * 0.8f);
    const float castReach = kShadowRadius * 1.5f;
    s.visible.clear();
    for (const DrawInstanced& d : list.instanced)
      cullInstances(*d.set, viewProj, cam.eye, s.visible, {shadowCentre, castReach},
                    s.low ? kLowReach : 1.0f);
    for (std::size_t k = 0; k < kShapeCount; ++k) {
      s.scenery[k].clear();
      s.sceneryFar[k].clear();
    }
    // A caster is drawn whole whatever its distance: the map shows its outline up close.
    auto castsInto = [&](const VisibleInstances& v, const SceneryInstance& in) {
      return v.kind->castsShadow &&
             glm::length(glm::vec3(in.model[3]) - shadowCentre) < castReach + in.radius;
    };
    for (int pass = 0; pass < 2; ++pass)
      for (const VisibleInstances& v : s.visible) {
        const auto k = static_cast<std::size_t>(v.kind->shape);
        if (k >= kShapeCount || k == static_cast<std::size_t>(MeshRenderer::Shape::Triangles))
          continue;
        for (const SceneryInstance& in : v.instances)
          if (castsInto(v, in) == (pass == 0)) s.scenery[k].push_back(in);
        for (const SceneryInstance& in : v.far)
          if (castsInto(v, in))
            (pass == 0 ? s.scenery[k] : s.sceneryFar[k]).push_back(in);
          else if (pass == 1)
            s.sceneryFar[k].push_back(in);
        if (pass == 0) s.sceneryCasters[k] = s.scenery[k].size();
      }
    auto fill = [](GLuint vbo, const std::vector<SceneryInstance>& v) {
      if (v.empty()) return;
      glBindBuffer(GL_ARRAY_BUFFER, vbo);
      const auto bytes = static_cast<GLsizeiptr>(v.size() * sizeof(SceneryInstance));
      glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, v.data());
    };
    for (std::size_t k = 0; k < kShapeCount; ++k) {
      fill(s.sceneryVbo[k], s.scenery[k]);
      fill(s.farVbo[k], s.sceneryFar[k]);
    }
    auto drawScenery = [&](bool shadowPass) {
      glVertexAttrib4f(8, -1.0f, 0.0f, 0.0f, 1.0f);  // no texture, no glow, no gloss
      glVertexAttrib4f(9, 0.0f, 0.0f, 1.0f, 1.0f);
      for (std::size_t k = 0; k < kShapeCount; ++k) {
        const std::size_t n = shadowPass ? s.sceneryCasters[k] : s.scenery[k].size();
        if (!n) continue;
        glBindVertexArray(s.sceneryVao[k]);
        glDrawArraysInstanced(GL_TRIANGLES, s.first[k], s.count[k], static_cast<GLsizei>(n));
        ++drawCalls_;
      }
      for (std::size_t k = 0; k < kShapeCount && !shadowPass; ++k) {
        if (s.sceneryFar[k].empty()) continue;
        glBindVertexArray(s.farVao[k]);
        glDrawArraysInstanced(GL_TRIANGLES, s.farFirst[k], s.farCount[k],
                              static_cast<GLsizei>(s.sceneryFar[k].size()));
        ++drawCalls_;
      }
      glBindVertexArray(s.shapeVao);
    };

    std::optional<Frustum> lightFrustum;  // set once the shadow map is fitted
    // Each shape group's instances from `from` to `to` (relative to the group's first).
    auto drawShapes = [&](bool shadowPass, auto from, auto to) {
      for (std::size_t k = 0; k < kShapeCount; ++k) {
        const std::size_t first = from(k), last = to(k);
        if (last <= first) continue;
        // Planes lie on other surfaces (a road on the ground): pull them forward in depth.
        const bool decal = !shadowPass && k == static_cast<std::size_t>(MeshRenderer::Shape::Plane);
        if (decal) {
          glEnable(GL_POLYGON_OFFSET_FILL);
          glPolygonOffset(-1.0f, -4.0f);
        }
        s.instanceAttributes(groupStart[k] + first);
        glDrawArraysInstanced(GL_TRIANGLES, s.first[k], s.count[k],
                              static_cast<GLsizei>(last - first));
        if (decal) glDisable(GL_POLYGON_OFFSET_FILL);
        ++drawCalls_;
      }
    };
    auto drawCode = [&](bool shadowPass, bool backdrop) {
      const std::size_t from = backdrop ? codeFront : 0, to = backdrop ? code.size() : codeFront;
      if (from >= to) return;
      GLboolean culling = glIsEnabled(GL_CULL_FACE);
      glDisable(GL_CULL_FACE);
      const Frustum& sees = shadowPass ? *lightFrustum : frustum;
      for (std::size_t i = from; i < to; ++i) {
        const State::CodeMesh& c = s.codeMesh(code[i]->triangles);
        glBindVertexArray(c.vao);
        s.instanceAttributes(groupStart[kShapeCount] + i);
        const glm::mat4& model = code[i]->model;
        const float grow = radiusOf(model) / 0.87f;
        // Neighbouring chunks in view go in one draw, where their runs follow each other.
        GLsizei first = 0, count = 0;
        auto flush = [&] {
          if (!count) return;
          glDrawElementsInstanced(
              GL_TRIANGLES, count, GL_UNSIGNED_INT,
              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * 4), 1);
          ++drawCalls_;
          count = 0;
        };
        for (const State::CodeMesh::Chunk& k : c.chunks) {
          const glm::vec3 centre(model * glm::vec4(k.centre, 1.0f));
          if (!sees.sees(centre, k.radius * grow)) {
            flush();
            continue;
          }
          const bool far = k.farCount && !shadowPass &&
                           glm::length(centre - cam.eye) - k.radius * grow >
                               c.farFrom * (s.low ? kLowReach : 1.0f);
          const GLsizei from = far ? k.farFirst : k.first, n = far ? k.farCount : k.count;
          if (count && first + count != from) flush();
          if (!count) first = from;
          count += n;
        }
        flush();
      }
      glBindVertexArray(s.shapeVao);
      if (culling) glEnable(GL_CULL_FACE);
    };
    auto none = [](std::size_t) { return std::size_t{0}; };
    auto castersEnd = [&](std::size_t k) { return casters[k]; };
    auto groupEnd = [&](std::size_t k) { return groupStart[k + 1] - groupStart[k]; };
    auto drawGroups = [&](bool shadowPass) {
      if (shadowPass) {
        drawShapes(true, none, castersEnd);
        drawCode(true, false);
        drawScenery(true);
        return;
      }
      // Front to back as far as it goes, so the depth test spares pixels their shading: the
      // road first (the camera rides on it), then the props, and last what only receives
      // shadows (the ground, a dome), whose pixels the rest mostly covers.
      drawCode(false, false);
      drawShapes(false, none, castersEnd);
      drawScenery(false);
      drawShapes(false, castersEnd, groupEnd);
      drawCode(false, true);
    };

    // The shadow map: an orthographic box around the part of the view nearest the camera,
    // moved in whole texels so the shadows' edges do not crawl as the camera moves.
    // A new quality level resizes the map in place (the framebuffer keeps it attached).
    const ShadowDetail detail = shadowDetail(quality_);
    const bool drawShadows = s.shadows && detail.mapSize > 0 && !s.low;
    if (drawShadows && detail.mapSize != s.shadowSize) {
      s.shadowSize = detail.mapSize;
      glBindTexture(GL_TEXTURE_2D, s.shadowMap);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s.shadowSize, s.shadowSize, 0,
                   GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
      glBindTexture(GL_TEXTURE_2D, 0);
      s.sizeRange();
    }
    const glm::vec3 centre = shadowCentre;
    const glm::mat4 lightView = glm::lookAt(
        glm::vec3(0.0f), -sun, std::abs(sun.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    const float texel = 2.0f * kShadowRadius / static_cast<float>(s.shadowSize);
    glm::vec3 lc = glm::vec3(lightView * glm::vec4(centre, 1.0f));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    const glm::mat4 lightProj =
        glm::ortho(lc.x - kShadowRadius, lc.x + kShadowRadius, lc.y - kShadowRadius,
                   lc.y + kShadowRadius, -lc.z - 300.0f, -lc.z + 300.0f);
    const glm::mat4 lightViewProj = lightProj * lightView;
    lightFrustum.emplace(lightViewProj);
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glViewport(0, 0, s.shadowSize, s.shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);  // a map never drawn into stays clear: everything lit
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(s.shadow);
    glUniformMatrix4fv(s.uniform(s.shadow, "uLightViewProj"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProj));
    glBindVertexArray(s.shapeVao);
    if (drawShadows) {
      drawGroups(true);
      s.drawRange();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, viewW, viewH);
    glClear(target ? GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);

    // Lit meshes.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view mirrors the game's frame
#ifndef GL_API_ES
    if (s.encodes) glEnable(GL_FRAMEBUFFER_SRGB);
#endif
    glUseProgram(s.mesh);
    glUniformMatrix4fv(s.uniform(s.mesh, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(s.uniform(s.mesh, "uLightViewProj"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProj));
    glUniform1f(s.uniform(s.mesh, "uShadowOffset"), texel * 1.5f);
    glUniform1f(s.uniform(s.mesh, "uShadowStep"), 1.0f / static_cast<float>(s.shadowSize));
    glUniform1i(s.uniform(s.mesh, "uShadowTaps"), drawShadows ? detail.tapsAcross : 0);
    glUniform1i(s.uniform(s.mesh, "uFilterEverywhere"), filterEverywhere_ ? 1 : 0);
    glUniform3fv(s.uniform(s.mesh, "uSunDir"), 1, glm::value_ptr(sun));
    glUniform3fv(s.uniform(s.mesh, "uSunColor"), 1, glm::value_ptr(sunColor));
    glUniform3fv(s.uniform(s.mesh, "uSkyAmbient"), 1, glm::value_ptr(skyAmbient));
    glUniform3fv(s.uniform(s.mesh, "uGroundAmbient"), 1, glm::value_ptr(groundAmbient));
    glUniform3fv(s.uniform(s.mesh, "uFogColor"), 1, glm::value_ptr(horizon));
    glUniform1f(s.uniform(s.mesh, "uFogDensity"), light.fogDensity);
    glUniform3fv(s.uniform(s.mesh, "uEye"), 1, glm::value_ptr(cam.eye));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowMap);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, s.rangeMap[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(s.shapeVao);
    drawGroups(false);

    // The sky after the opaque meshes, on the far plane: only the pixels they left are shaded.
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(s.sky);
    glUniformMatrix4fv(s.uniform(s.sky, "uInvViewProj"), 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(viewProj)));
    glUniform3fv(s.uniform(s.sky, "uEye"), 1, glm::value_ptr(cam.eye));
    glUniform3fv(s.uniform(s.sky, "uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(s.uniform(s.sky, "uSunDir"), 1, glm::value_ptr(sun));
    glUniform3fv(s.uniform(s.sky, "uSunColor"), 1, glm::value_ptr(sunColor));
    const float turn = glm::radians(list.sky.rotation);
    glUniform2f(s.uniform(s.sky, "uCloudTurn"), std::cos(turn), std::sin(turn));
    glUniform1i(s.uniform(s.sky, "uClouds"), list.sky.clouds ? 1 : 0);
    const SkyLook& look = list.sky.look;
    const glm::vec3 zenith = look.zenithColor.a > 0.0f ? toLinear(glm::vec3(look.zenithColor))
                                                       : horizon * glm::vec3(0.45f, 0.6f, 1.05f);
    glUniform3fv(s.uniform(s.sky, "uZenith"), 1, glm::value_ptr(zenith));
    glUniform1f(s.uniform(s.sky, "uCloudCover"), look.cloudCover);
    const glm::vec3 cloud = toLinear(glm::vec3(look.cloudColor));
    glUniform3fv(s.uniform(s.sky, "uCloudColor"), 1, glm::value_ptr(cloud));
    glUniform1i(s.uniform(s.sky, "uFar"), static_cast<int>(look.farShape));
    const glm::vec3 farColor = toLinear(glm::vec3(look.farColor));
    glUniform3fv(s.uniform(s.sky, "uFarColor"), 1, glm::value_ptr(farColor));
    glUniform1f(s.uniform(s.sky, "uFarHeight"), look.farHeight);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, s.textures);
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    glDepthFunc(GL_LESS);

    // See-through meshes, back to front, both faces.
    if (!clear.empty()) {
      glUseProgram(s.mesh);
      glBindVertexArray(s.shapeVao);
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      for (std::size_t i = clearStart; i < s.instances.size(); ++i) {
        const auto shape = static_cast<std::size_t>(clear[i - clearStart].second->shape);
        s.instanceAttributes(i);
        glDrawArraysInstanced(GL_TRIANGLES, s.first[shape], s.count[shape], 1);
        ++drawCalls_;
      }
    }

    // Particles (and the UI after them) blend in the scene's own sRGB colours, as they were made.
#ifndef GL_API_ES
    if (s.encodes) glDisable(GL_FRAMEBUFFER_SRGB);
#endif

    // Particles: one draw per kind.
    if (!list.particles.empty()) {
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      glUseProgram(s.particle);
      glUniformMatrix4fv(s.uniform(s.particle, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
      const glm::vec3 right = glm::normalize(glm::cross(cam.forward, cam.up));
      glUniform3fv(s.uniform(s.particle, "uRight"), 1, glm::value_ptr(right));
      glUniform3fv(s.uniform(s.particle, "uUp"), 1, glm::value_ptr(cam.up));
      glBindVertexArray(s.particleVao);
      using K = ParticleEmitter::Kind;
      for (K kind : {K::Smoke, K::Dust, K::Spray, K::Fire, K::Explosion, K::Nitro, K::Sparks}) {
        s.billboards.clear();
        for (const DrawParticles& fx : list.particles)
          if (fx.kind == kind && frustum.sees(glm::vec3(fx.frame[3]), 6.0f + glm::length(fx.area)))
            emitBillboards(fx, s.billboards);
        if (s.billboards.empty()) continue;
        if (additiveParticles(kind))
          glBlendFunc(GL_ONE, GL_ONE);
        else
          glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(s.billboards.size() * sizeof(Billboard)),
                     s.billboards.data(), GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.billboards.size()));
        ++drawCalls_;
      }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Resolve, then stretch; the UI is drawn straight into the window.
    if (target && target != scaled) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaled);
      glBlitFramebuffer(0, 0, viewW, viewH, 0, 0, viewW, viewH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (scaled) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, viewW, viewH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    if (target) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, width, height);
    }
  } else {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // The UI: one vertex stream, one draw per run of quads sharing a texture.
  if (!list.ui.empty()) {
    s.uiVertices.clear();
    std::vector<std::pair<GLuint, std::size_t>> runs;  // texture, first vertex
    // `uv`: the texture's part drawn, (u0, v0, u1, v1) with v0 its top row.
    auto quad = [&](GLuint tex, float x0, float y0, float x1, float y1, glm::vec4 c,
                    float radius = 0.0f, float outline = 0.0f, glm::vec4 uv = {0, 0, 1, 1}) {
      if (runs.empty() || runs.back().first != tex) runs.emplace_back(tex, s.uiVertices.size());
      const glm::vec2 half(0.5f * (x1 - x0), 0.5f * (y1 - y0));
      const glm::vec4 box(half, radius, outline);
      const glm::vec2 bl{uv.x, uv.w}, br{uv.z, uv.w}, tr{uv.z, uv.y}, tl{uv.x, uv.y};
      const UiVertex v[6] = {
          {{x0, y0}, bl, c, -half, box}, {{x1, y0}, br, c, {half.x, -half.y}, box},
          {{x1, y1}, tr, c, half, box},  {{x0, y0}, bl, c, -half, box},
          {{x1, y1}, tr, c, half, box},  {{x0, y1}, tl, c, {-half.x, half.y}, box}};
      s.uiVertices.insert(s.uiVertices.end(), v, v + 6);
    };
    for (const DrawQuad& q : list.ui) {
      if (q.icon) {
        quad(s.icons, q.rect.min.x, q.rect.min.y, q.rect.max.x, q.rect.max.y, q.color, 0.0f, 0.0f,
             s.iconAtlas.cellUv(*q.icon));
        continue;
      }
      if (q.text.empty()) {
        quad(s.white, q.rect.min.x, q.rect.min.y, q.rect.max.x, q.rect.max.y, q.color, q.radius,
             q.outline);
        continue;
      }
      const TextCache::Texture* t = s.text.get(q.text, q.fontPixels);
      if (!t) continue;
      const float w = static_cast<float>(t->w), h = static_cast<float>(t->h);
      float x = q.rect.min.x;
      if (q.align == Text::Align::Center) x = (q.rect.min.x + q.rect.max.x - w) * 0.5f;
      if (q.align == Text::Align::Right) x = q.rect.max.x - w;
      // Whole window pixels, so glyphs stay crisp.
      x = std::round(x);
      const float y = std::round((q.rect.min.y + q.rect.max.y - h) * 0.5f);
      quad(t->id, x, y, x + w, y + h, q.color);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.ui);
    glUniform2f(s.uniform(s.ui, "uScale"), 2.0f / static_cast<float>(std::max(1, width)),
                2.0f / static_cast<float>(std::max(1, height)));
    glBindVertexArray(s.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.uiVertices.size() * sizeof(UiVertex)),
                 s.uiVertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const std::size_t end = i + 1 < runs.size() ? runs[i + 1].second : s.uiVertices.size();
      glBindTexture(GL_TEXTURE_2D, runs[i].first);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(runs[i].second),
                   static_cast<GLsizei>(end - runs[i].second));
      ++drawCalls_;
    }
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  s.text.endFrame();
  s.dropStaleCodeMeshes();
}

void Renderer::readPixels(int w, int h, std::vector<std::uint8_t>& rgb) const {
  // RGBA with unsigned bytes is the one pair every GL and GL ES implementation must read
  // (WebGL 2 may refuse RGB), so both builds read it and drop the alpha.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL reads bottom row first.
  rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(h - 1 - y) * w * 4;
    std::uint8_t* to = rgb.data() + static_cast<std::size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, from += 4, to += 3) std::copy_n(from, 3, to);
  }
}

}  // namespace platform::gl
