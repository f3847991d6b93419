// SPDX-License-Identifier: MIT
// The six planes of a view-projection matrix, to tell what a camera (or the sun's shadow box)
// can see: spheres for single meshes, boxes for chunks of scattered scenery.
#pragma once

#include <array>
#include <glm/glm.hpp>

namespace platform {

struct Frustum {
  std::array<glm::vec4, 6> planes;  // inward normals, unit length, w the offset
  explicit Frustum(const glm::mat4& viewProj) {
    const glm::mat4 t = glm::transpose(viewProj);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool sees(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
  // An axis-aligned box: outside when its corner furthest along a plane's normal is behind it.
  bool sees(const glm::vec3& lo, const glm::vec3& hi) const {
    for (const glm::vec4& p : planes) {
      const glm::vec3 n(p);
      const glm::vec3 far(n.x >= 0 ? hi.x : lo.x, n.y >= 0 ? hi.y : lo.y, n.z >= 0 ? hi.z : lo.z);
      if (glm::dot(n, far) + p.w < 0.0f) return false;
    }
    return true;
  }
};

}  // namespace platform
