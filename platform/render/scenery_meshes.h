// SPDX-License-Identifier: MIT
// The scenery's shapes (trees, bushes, rocks, cacti, buildings and the track-side dressing),
// for shapeMesh(): each built of a few convex parts inside the unit cube, its foot at y = -0.5.
// Private to platform/render.
#pragma once

#include <vector>

#include "platform/render/mesh_renderer.h"
#include "platform/render/shape_meshes.h"

namespace platform {

// Empty for a shape that is not scenery. `far`: the lighter version of a plant or rock (empty
// for the others), as farShapeMesh.
std::vector<ShapeVertex> sceneryMesh(MeshRenderer::Shape shape, bool far = false);

}  // namespace platform
