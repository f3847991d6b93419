// SPDX-License-Identifier: MIT
// How the shapes are written: triangles wound counter-clockwise seen from outside, each with its
// flat normal, and a vertex colour that says how it is painted (see shape_meshes.h). Private to
// platform/render.
#pragma once

#include <vector>

#include "platform/render/shape_meshes.h"

namespace platform::shape_build {

inline constexpr float kPi = 3.14159265358979f;
inline const glm::vec4 kPaint{1, 1, 1, 1};

struct Builder {
  std::vector<ShapeVertex> v;
  void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 col = kPaint) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    v.push_back({a, n, col});
    v.push_back({b, n, col});
    v.push_back({c, n, col});
  }
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 col = kPaint) {
    tri(a, b, c, col);
    tri(a, c, d, col);
  }
  // A face with a pane in its middle: the pane in `inner`, a frame of `inset` (share of the
  // face) in paint, all in the face's plane, so nothing fights for depth.
  void framed(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float inset, glm::vec4 inner) {
    auto at = [&](float s, float t) { return glm::mix(glm::mix(a, b, s), glm::mix(d, c, s), t); };
    const float lo = inset, hi = 1.0f - inset;
    const glm::vec3 ia = at(lo, lo), ib = at(hi, lo), ic = at(hi, hi), id = at(lo, hi);
    quad(ia, ib, ic, id, inner);
    quad(a, b, ib, ia);
    quad(b, c, ic, ib);
    quad(c, d, id, ic);
    quad(d, a, ia, id);
  }
};

}  // namespace platform::shape_build
