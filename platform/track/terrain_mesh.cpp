// SPDX-License-Identifier: MIT
// Writing the height field out as triangles, chunk by chunk, with the ground's colours baked
// into its vertices over a grey grass detail texture.
#include "platform/track/terrain_mesh.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using Surface = TriangleMesh::Surface;

// A little unevenness in the colour, so a meadow is not one flat green.
float mottle(float x, float z) {
  return 0.5f * std::sin(x * 0.071f + std::sin(z * 0.053f) * 2.0f) +
         0.5f * std::sin(z * 0.089f + std::sin(x * 0.037f) * 1.7f);
}

glm::vec3 groundColour(const glm::vec3& p, const glm::vec3& n, float roadDistance,
                       const TerrainField& f, const TerrainSettings& s, const TerrainColours& k) {
  const glm::vec3 grass = k.grass, rock = k.rock, sand = k.sand, snow = k.snow;
  // Dry patches and the worn verge are the grass on its way to sand.
  const glm::vec3 dry = glm::mix(grass, sand, 0.34f), verge = glm::mix(grass, sand, 0.23f);
  const float m = mottle(p.x, p.z);
  glm::vec3 c = glm::mix(grass, dry, std::clamp(0.5f + 0.5f * m, 0.0f, 1.0f) * 0.6f);
  // A worn verge right beside the road.
  c = glm::mix(verge, c, glm::smoothstep(1.0f, 6.0f, roadDistance));
  const float steep = 1.0f - n.y;  // 0 flat; 0.13 at 30 degrees, 0.29 at 45
  c = glm::mix(c, rock, glm::smoothstep(0.12f, 0.22f, steep + 0.03f * m));
  const float water = f.frame.waterLevel;
  c = glm::mix(sand, c, glm::smoothstep(water + 0.4f, water + 1.8f, p.y + 0.3f * m));
  // Snow only on hills well above every road.
  const float snowLine = f.frame.top + std::max(16.0f, s.hills * 0.9f);
  c = glm::mix(c, snow,
               glm::smoothstep(snowLine, snowLine + 6.0f, p.y + 2.0f * m) *
                   (1.0f - glm::smoothstep(0.2f, 0.35f, steep)));
  return c;
}

glm::vec3 normalAt(const TerrainField& f, int i, int j) {
  const int i0 = std::max(0, i - 1), i1 = std::min(f.columns - 1, i + 1);
  const int j0 = std::max(0, j - 1), j1 = std::min(f.rows - 1, j + 1);
  const float dx =
      (f.height(i1, j) - f.height(i0, j)) / (static_cast<float>(i1 - i0) * f.frame.cell);
  const float dz =
      (f.height(i, j1) - f.height(i, j0)) / (static_cast<float>(j1 - j0) * f.frame.cell);
  return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
}

}  // namespace

TriangleMesh terrainMesh(const TerrainField& f, const TerrainSettings& settings,
                         const TerrainColours& colours) {
  TriangleMesh m;
  m.backdrop = true;
  if (f.columns < 2 || f.rows < 2) return m;
  m.materials.resize(static_cast<std::size_t>(Surface::Water) + 1);
  m.materials[static_cast<std::size_t>(Surface::Ground)] = {"grass", 5.0f};
  m.materials[static_cast<std::size_t>(Surface::Water)] = {"water", 14.0f};
  const std::size_t n = static_cast<std::size_t>(f.columns) * static_cast<std::size_t>(f.rows);
  m.positions.reserve(n);
  m.normals.reserve(n);
  m.colors.reserve(n);
  m.surfaces.assign(n, Surface::Ground);
  for (int j = 0; j < f.rows; ++j)
    for (int i = 0; i < f.columns; ++i) {
      const glm::vec3 p = f.vertex(i, j), nrm = normalAt(f, i, j);
      m.positions.push_back(p);
      m.normals.push_back(nrm);
      const float d = f.roadDistance[static_cast<std::size_t>(j) * f.columns + i];
      m.colors.push_back(glm::vec4(groundColour(p, nrm, d, f, settings, colours), 1.0f));
    }
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * f.columns + i); };
  const int cells = kTerrainChunkCells;
  m.indices.reserve(static_cast<std::size_t>(f.columns - 1) * (f.rows - 1) * 6);
  std::vector<std::uint32_t> water;
  const float level = f.frame.waterLevel;
  for (int cj = 0; cj < f.rows - 1; cj += cells)
    for (int ci = 0; ci < f.columns - 1; ci += cells) {
      for (int j = cj; j < std::min(cj + cells, f.rows - 1); ++j)
        for (int i = ci; i < std::min(ci + cells, f.columns - 1); ++i) {
          // Split on the (i + 1, j) - (i, j + 1) diagonal, as TerrainField::heightAt reads it;
          // counter-clockwise from above.
          for (std::uint32_t v :
               {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)})
            m.indices.push_back(v);
          const float low = std::min(
              {f.height(i, j), f.height(i + 1, j), f.height(i, j + 1), f.height(i + 1, j + 1)});
          if (low < level) {
            const auto base = static_cast<std::uint32_t>(m.positions.size());
            for (const auto& [di, dj] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
              glm::vec3 p = f.vertex(i + di, j + dj);
              p.y = level;
              m.positions.push_back(p);
              m.normals.emplace_back(0.0f, 1.0f, 0.0f);
              m.colors.emplace_back(0.16f, 0.36f, 0.46f, 1.0f);
              m.surfaces.push_back(Surface::Water);
            }
            for (std::uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) water.push_back(base + k);
          }
        }
    }
  m.indices.insert(m.indices.end(), water.begin(), water.end());
  return m;
}

}  // namespace platform
