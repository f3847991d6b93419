// SPDX-License-Identifier: MIT
// The scenery's shapes (trees, bushes, rocks, cacti, buildings and the track-side dressing),
// for shapeMesh(): each built of a few convex parts inside the unit cube, its foot at y = -0.5.
// Private to platform/render.
#pragma once

#include <vector>

#include "platform/render/mesh_renderer.h"
#include "platform/render/shape_meshes.h"

namespace platform {

// Empty for a shape that is not scenery.
std::vector<ShapeVertex> sceneryMesh(MeshRenderer::Shape shape);

}  // namespace platform
