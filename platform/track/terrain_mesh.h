// SPDX-License-Identifier: MIT
// The ground's mesh: the height field's own triangles, coloured by height and slope (sand by
// the water, grass, rock on steep ground, snow high up, blended), and flat water wherever the
// water level lies above the ground. Written in square chunks of kTerrainChunkCells cells (512
// triangles each, the parts a renderer culls by), so only the chunks in view are drawn; a chunk
// well away from every road also has a far version of a fifth of the triangles (see
// TriangleMesh::Part), whose edges keep every vertex so it meets its neighbours without a gap.
#pragma once

#include "platform/render/triangle_mesh.h"
#include "platform/track/terrain_field.h"

namespace platform {

inline constexpr int kTerrainChunkCells = 16;

// The colours the ground is painted in by what it is made of (a level's theme gives them).
struct TerrainColours {
  glm::vec3 grass{0.30f, 0.48f, 0.20f};
  glm::vec3 rock{0.43f, 0.40f, 0.36f};
  glm::vec3 sand{0.74f, 0.67f, 0.48f};
  glm::vec3 snow{0.92f, 0.93f, 0.96f};
};

TriangleMesh terrainMesh(const TerrainField& field, const TerrainSettings& settings,
                         const TerrainColours& colours = {});

}  // namespace platform
