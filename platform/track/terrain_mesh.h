// SPDX-License-Identifier: MIT
// The ground's mesh: the height field's own triangles, coloured by height and slope (sand by
// the water, grass, rock on steep ground, snow high up, blended), and flat water wherever the
// water level lies above the ground. Written in square chunks of kTerrainChunkCells cells (512
// triangles each, the runs a renderer culls by), so only the chunks in view are drawn.
#pragma once

#include "platform/render/triangle_mesh.h"
#include "platform/track/terrain_field.h"

namespace platform {

inline constexpr int kTerrainChunkCells = 16;

TriangleMesh terrainMesh(const TerrainField& field, const TerrainSettings& settings);

}  // namespace platform
