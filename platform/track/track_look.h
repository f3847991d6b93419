// SPDX-License-Identifier: MIT
// How each surface of a road looks: its colour (and the colour of every other stripe), and the
// procedural texture it wears with the metres one tile of it covers. The mesh carries the
// textures as its materials, so a renderer draws the road without knowing what a road is.
#pragma once

#include <glm/glm.hpp>

#include "platform/render/triangle_mesh.h"

namespace platform {

struct SurfaceLook {
  glm::vec4 colour{1.0f};
  glm::vec4 stripe{1.0f};         // every other span (rails, bridge planks, bumps, the finish)
  const char* texture = nullptr;  // none: the plain colour
  float tile = 4.0f;              // metres per tile of the texture
};

const SurfaceLook& surfaceLook(TriangleMesh::Surface surface);

}  // namespace platform
