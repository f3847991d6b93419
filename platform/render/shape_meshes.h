// SPDX-License-Identifier: MIT
// The triangles of every MeshRenderer shape, in the unit cube -0.5..0.5 (the plane at y = 0),
// in the game's frame: each triangle winds counter-clockwise seen from outside, as
// cross(b - a, c - a) points out. No graphics API here; the window uploads them once.
//
// A vertex's colour says how it is painted: alpha 1 takes the renderer's colour (paint, tyre
// rubber), alpha 0 keeps the vertex's own colour (glass, grille, rims), alpha 2 keeps its own
// colour and glows (head lights).
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace platform {

struct ShapeVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec4 color;
};

// Empty for Triangles, whose mesh each renderer brings.
std::vector<ShapeVertex> shapeMesh(MeshRenderer::Shape shape);
// The same outline in far fewer triangles, for scenery seen from far off; empty where the
// shape has no lighter version (it is drawn as it is).
std::vector<ShapeVertex> farShapeMesh(MeshRenderer::Shape shape);

constexpr int kShapeCount = 25;

// The car bodies and cabins: painted, and drawn with a gloss.
bool isCarPaint(MeshRenderer::Shape shape);

}  // namespace platform
