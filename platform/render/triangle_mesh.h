// SPDX-License-Identifier: MIT
// An arbitrary triangle mesh as plain data, for shapes no primitive describes (a level's road).
// It names no graphics API: a renderer uploads it as it likes, and the physics service builds a
// triangle-mesh collider from the very same positions and indices, so what is drawn is what
// the car drives on.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace platform {

struct TriangleMesh {
  // What a part of the mesh is, so a renderer can give each its own material; `colors` holds
  // today's plain colour for it. Ground and Water are the terrain's around the road.
  enum class Surface : std::uint8_t {
    Road,
    Pad,
    Rail,
    Ramp,
    Loop,
    Wall,
    Bridge,
    Bumps,
    Side,
    Finish,
    Ground,
    Water
  };

  std::vector<glm::vec3> positions;    // object space, metres
  std::vector<glm::vec3> normals;      // one per position, unit length
  std::vector<glm::vec4> colors;       // one per position
  std::vector<Surface> surfaces;       // one per position
  std::vector<std::uint32_t> indices;  // three per triangle, front faces counter-clockwise
                                       // seen from the side the normal points to
  // Each surface's texture (a procedural texture's name, empty for the plain colour) and the
  // metres one tile of it covers, by Surface; a surface past the list's end is plain.
  struct Material {
    std::string texture;
    float tile = 4.0f;
  };
  std::vector<Material> materials;
  // A mesh as wide as the level (the terrain): a renderer may draw it after everything else
  // and leave it out of the shadow map.
  bool backdrop = false;
  // Optional: the triangles in parts, indices[first, first + count) each, that a renderer
  // culls one by one; a part may have a lighter version, farIndices[farFirst, farFirst +
  // farCount), whose edges meet its neighbours' exactly, to draw instead beyond `farFrom`
  // metres. Without parts a renderer cuts the mesh up itself.
  struct Part {
    std::uint32_t first = 0, count = 0;
    std::uint32_t farFirst = 0, farCount = 0;  // farCount 0: drawn as it is from everywhere
  };
  std::vector<Part> parts;
  std::vector<std::uint32_t> farIndices;
  float farFrom = 0.0f;

  std::size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }
};

}  // namespace platform
