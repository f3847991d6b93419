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

// The far version of the chunk of cells [ci, ci + n) x [cj, cj + n): blocks of 4 x 4 cells,
// each two triangles, except along the chunk's edge, where a block is a fan about its middle
// vertex through every vertex of that edge, so it meets a neighbour drawn near or far alike.
constexpr int kFarBlock = 4;  // cells along a far block's side

void farChunk(const TerrainField& f, int ci, int cj, int n, std::vector<std::uint32_t>& out) {
  constexpr int b = kFarBlock;
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * f.columns + i); };
  // Counter-clockwise from above, as the near triangles (cross(q - p, r - p).y > 0).
  auto tri = [&](glm::ivec2 p, glm::ivec2 q, glm::ivec2 r) {
    const glm::ivec2 u = q - p, v = r - p;
    if (u.y * v.x - u.x * v.y < 0) std::swap(q, r);
    for (const glm::ivec2& c : {p, q, r}) out.push_back(at(c.x, c.y));
  };
  for (int j0 = cj; j0 < cj + n; j0 += b)
    for (int i0 = ci; i0 < ci + n; i0 += b) {
      const int i1 = i0 + b, j1 = j0 + b;
      const bool south = j0 == cj, north = j1 == cj + n, west = i0 == ci, east = i1 == ci + n;
      if (!south && !north && !west && !east) {
        tri({i0, j0}, {i0, j1}, {i1, j0});
        tri({i1, j0}, {i0, j1}, {i1, j1});
        continue;
      }
      // The block's rim, once round: each side through its inner vertices where it is the
      // chunk's edge, straight from corner to corner where it is not.
      std::vector<glm::ivec2> rim;
      auto side = [&](glm::ivec2 from, glm::ivec2 step, bool edge) {
        for (int k = 0; k < b; k += edge ? 1 : b) rim.push_back(from + step * k);
      };
      side({i0, j0}, {1, 0}, south);
      side({i1, j0}, {0, 1}, east);
      side({i1, j1}, {-1, 0}, north);
      side({i0, j1}, {0, -1}, west);
      const glm::ivec2 mid(i0 + b / 2, j0 + b / 2);
      for (std::size_t k = 0; k < rim.size(); ++k) tri(mid, rim[k], rim[(k + 1) % rim.size()]);
    }
}

// Whether a chunk may be drawn lighter from afar: whole, dry, and far enough from every road
// that no coarse triangle can reach over a road's cutting or embankment.
bool farChunkFits(const TerrainField& f, int ci, int cj, int n) {
  if (ci + n > f.columns - 1 || cj + n > f.rows - 1) return false;
  for (int j = cj; j <= cj + n; ++j)
    for (int i = ci; i <= ci + n; ++i)
      if (f.roadDistance[static_cast<std::size_t>(j) * f.columns + i] <
              2.0f * kFarBlock * f.frame.cell ||
          f.height(i, j) < f.frame.waterLevel + 1.0f)
        return false;
  return true;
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
  m.farFrom = 200.0f;
  for (int cj = 0; cj < f.rows - 1; cj += cells)
    for (int ci = 0; ci < f.columns - 1; ci += cells) {
      TriangleMesh::Part part;
      part.first = static_cast<std::uint32_t>(m.indices.size());
      if (farChunkFits(f, ci, cj, cells)) {
        part.farFirst = static_cast<std::uint32_t>(m.farIndices.size());
        farChunk(f, ci, cj, cells, m.farIndices);
        part.farCount = static_cast<std::uint32_t>(m.farIndices.size()) - part.farFirst;
      }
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
      part.count = static_cast<std::uint32_t>(m.indices.size()) - part.first;
      m.parts.push_back(part);
    }
  // The water in parts of a chunk's worth each, the far ones drawn as they are.
  const auto first = static_cast<std::uint32_t>(m.indices.size());
  m.indices.insert(m.indices.end(), water.begin(), water.end());
  for (std::uint32_t k = first; k < m.indices.size(); k += 3 * 512)
    m.parts.push_back(
        {k, std::min<std::uint32_t>(3 * 512, static_cast<std::uint32_t>(m.indices.size()) - k), 0,
         0});
  return m;
}

}  // namespace platform
