// SPDX-License-Identifier: MIT
// The ground around a level's road as a height field, worked out from the road's sections and a
// few numbers the level file gives: hills and valleys away from the road, a flat shoulder where
// the road meets the ground, embankments where it runs above it and cuts where it runs below,
// a ravine under every bridge and jump gap. Pure maths in the track object's own frame, so it is
// tested without a world; the Terrain component turns it into a mesh and a collider.
//
// The field is a grid of heights, `cell` metres apart, its vertex (i, j) at
// origin + (i * cell, j * cell) in XZ. Each cell is two triangles split from its (i + 1, j)
// corner to its (i, j + 1) corner; heightAt reads those very triangles, so what it answers is
// what is drawn and driven on.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/track/track_layout.h"

namespace platform {

// What a level file's "terrain" says; the defaults are those of a level that says nothing.
struct TerrainSettings {
  std::uint32_t seed = 1;
  float hills = 12.0f;     // metres the hills rise and the valleys fall away from the road
  float roughness = 0.5f;  // 0 smooth rolling ground .. 1 broken, craggy ground
  float water = -3.0f;     // water level, metres above the road's usual ground level
};

// Where the ground lies and what a level places around it, from the layout alone (cheap: the
// level file's expander asks it for every level it reads).
struct TerrainFrame {
  glm::vec2 lo{0.0f}, hi{0.0f};            // the drawn field's corners in XZ
  glm::vec2 reachLo{0.0f}, reachHi{0.0f};  // the part a car can drive on (the collider)
  float base = 0.0f;                       // the road's usual ground level
  float top = -1e30f;                      // the highest road
  float waterLevel = 0.0f;                 // always at least kWaterBelowRoad under every road
  float cell = 4.0f;
};

// How far under a ravine's edge the ground lies beneath a bridge or a jump's gap.
inline constexpr float kRavineDepth = 9.0f;
// Water never comes closer than this under the lowest road.
inline constexpr float kWaterBelowRoad = 2.0f;

TerrainFrame terrainFrame(const TrackLayout& layout, const TerrainSettings& settings);

// Whether the road is carried over nothing between section k - 1 and k: a jump's gap or a
// bridge. The ground falls away beneath those; everywhere else the ground comes up to the road.
bool overVoid(const TrackLayout& layout, std::size_t k);

struct TerrainField {
  TerrainFrame frame;
  int columns = 0, rows = 0;   // vertices along X and Z
  std::vector<float> heights;  // rows * columns, row by row (Z), X within a row
  // Per vertex: how near the road's edge it lies (metres; 0 under the road) and whether the
  // road there is carried over a void (so nothing may be set on it).
  std::vector<float> roadDistance;

  float height(int i, int j) const { return heights[static_cast<std::size_t>(j) * columns + i]; }
  glm::vec3 vertex(int i, int j) const {
    return {frame.lo.x + i * frame.cell, height(i, j), frame.lo.y + j * frame.cell};
  }
  bool contains(float x, float z) const;
  // The ground's height at (x, z) in the track object's frame; the nearest edge's height
  // outside the field.
  float heightAt(float x, float z) const;
  // Whether (x, z) lies at least `margin` metres from the road's edges (the road's footprint
  // included): where scenery may stand without reaching into the road.
  bool clearOfRoad(float x, float z, float margin) const;
};

TerrainField makeTerrainField(const TrackLayout& layout, const TerrainSettings& settings);

}  // namespace platform
