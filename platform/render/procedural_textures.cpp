// SPDX-License-Identifier: MIT
// Value noise on a wrapping lattice keeps every texture seamless.
#include "platform/render/procedural_textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>

namespace platform {

namespace {

constexpr int N = kTextureSize;
// One name for each of makeProceduralTextures()'s generators, in their order.
const std::array<const char*, 10> kNames = {"asphalt", "kerb", "grass",  "checker", "metal",
                                            "water",   "sky",  "tarmac", "stripes", "planks"};

float hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Smooth noise with `cells` lattice cells across the texture, wrapping at its edges.
float noise(float u, float v, int cells, int seed) {
  const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int i, int j) {
    return hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), sx),
                  glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx), sy);
}

float fbm(float u, float v, int cells, int seed) {
  return 0.5f * noise(u, v, cells, seed) + 0.3f * noise(u, v, cells * 2, seed + 1) +
         0.2f * noise(u, v, cells * 4, seed + 2);
}

glm::vec4 asphalt(float u, float v) {
  const float grit = hash(static_cast<int>(u * N), static_cast<int>(v * N), 7);
  float g = 0.46f + 0.08f * fbm(u, v, 8, 3) + 0.06f * (grit - 0.5f);
  glm::vec3 c(g, g, g * 1.01f);
  const glm::vec3 paint(0.95f, 0.95f, 0.93f);
  // Edge lines, and a dashed centre line (dashes on half of each tile's length).
  if (std::abs(u - 0.045f) < 0.012f || std::abs(u - 0.955f) < 0.012f) c = paint;
  if (std::abs(u - 0.5f) < 0.01f && v < 0.5f) c = glm::vec3(0.97f, 0.88f, 0.5f);
  return {c, 1};
}

// Asphalt without marks, for roads that carry their own. Kept mostly just under 0.5: the mesh
// shader brightens steeply above it (for paint marks), which turned brighter grit into
// speckles.
glm::vec4 tarmac(float u, float v) {
  const float grit = hash(static_cast<int>(u * N), static_cast<int>(v * N), 8);
  const float g = 0.44f + 0.07f * fbm(u, v, 8, 4) + 0.04f * (grit - 0.5f);
  return {g, g, g, 1};
}

glm::vec4 kerb(float, float v) {
  // Laid on a white kerb: red and white stripes.
  return v < 0.5f ? glm::vec4(0.45f, 0.08f, 0.07f, 1) : glm::vec4(0.55f, 0.55f, 0.55f, 1);
}

glm::vec4 grass(float u, float v) {
  const float n = fbm(u, v, 4, 11);
  const float blade = hash(static_cast<int>(u * N), static_cast<int>(v * N), 5);
  const float l = 0.5f + 0.16f * (n - 0.5f) + 0.08f * (blade - 0.5f);
  return {glm::vec3(l * 0.97f, l, l * 0.95f), 1};
}

glm::vec4 checker(float u, float v) {
  const bool dark = (static_cast<int>(u * 4) + static_cast<int>(v * 4)) % 2 == 1;
  return dark ? glm::vec4(0.08f, 0.08f, 0.08f, 1) : glm::vec4(0.6f, 0.6f, 0.6f, 1);
}

glm::vec4 metal(float u, float v) {
  // Brushed along U, with a darker rivet band every half tile.
  const float streak = noise(u, v, 2, 21) * 0.3f + noise(u * 0.1f, v, 64, 22) * 0.7f;
  float l = 0.5f + 0.06f * (streak - 0.5f);
  if (std::abs(std::fmod(v * 2.0f, 1.0f) - 0.5f) < 0.03f) l *= 0.7f;
  return {glm::vec3(l, l, l * 1.02f), 1};
}

glm::vec4 water(float u, float v) {
  const float n = fbm(u, v, 4, 31);
  const float ripple = 0.5f + 0.5f * std::sin((v * 6.0f + n * 2.0f) * 6.2831853f);
  const float l = 0.46f + 0.1f * ripple;
  return {glm::vec3(l, l, l), 1};
}

glm::vec4 clouds(float u, float v) {
  const float n = fbm(u, v, 4, 41);
  const float cover = std::clamp((n - 0.48f) * 3.0f, 0.0f, 1.0f);
  return {1, 1, 1, cover};
}

// Hazard stripes at 45 degrees, dark over the mesh's colour, with a little wear: the
// warning paint of blocks and barriers.
glm::vec4 stripes(float u, float v) {
  const bool dark = std::fmod(u + v, 0.5f) < 0.25f;
  const float wear = 0.06f * (fbm(u, v, 8, 51) - 0.5f);
  const float l = (dark ? 0.12f : 0.5f) + wear;
  return {l, l, l, 1};
}

// Boards across the tile with dark gaps between them and a grain along them: crates.
glm::vec4 planks(float u, float v) {
  const float board = v * 4.0f;
  const int which = static_cast<int>(board);
  const float across = board - static_cast<float>(which);
  const float grain = noise(u * 0.25f, v, 32, 61 + which) * 0.6f + noise(u, v, 4, 62) * 0.4f;
  float l = 0.44f + 0.1f * grain + 0.04f * (hash(which, 0, 63) - 0.5f);
  if (across < 0.06f || across > 0.94f) l = 0.2f;
  return {l, l * 0.96f, l * 0.9f, 1};
}

}  // namespace

int proceduralTextureIndex(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<int>(i);
  return -1;
}

std::vector<ProceduralTexture> makeProceduralTextures() {
  glm::vec4 (*const make[kNames.size()])(float, float) = {asphalt, kerb,   grass,  checker, metal,
                                                          water,   clouds, tarmac, stripes, planks};
  const float tiles[kNames.size()] = {12.0f, 2.0f, 6.0f, 2.0f, 3.0f, 4.0f, 1.0f, 6.0f, 1.0f, 1.2f};
  std::vector<ProceduralTexture> out;
  for (std::size_t t = 0; t < kNames.size(); ++t) {
    ProceduralTexture tex;
    tex.name = kNames[t];
    tex.tileMetres = tiles[t];
    tex.across = tex.name == "asphalt";
    tex.rgba.resize(static_cast<std::size_t>(N) * N * 4);
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        const glm::vec4 c =
            make[t]((static_cast<float>(x) + 0.5f) / N, (static_cast<float>(y) + 0.5f) / N);
        std::uint8_t* p = &tex.rgba[(static_cast<std::size_t>(y) * N + x) * 4];
        for (int k = 0; k < 4; ++k)
          p[k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    out.push_back(std::move(tex));
  }
  return out;
}

}  // namespace platform
