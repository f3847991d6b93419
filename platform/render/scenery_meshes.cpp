// SPDX-License-Identifier: MIT
// Low-poly scenery: few triangles each, since a level draws thousands of them. The parts that
// take the instance's tint (leaves, rock, walls, paint) are paint; trunks, glass, lamps and the
// marks on boards keep their own colour.
#include "platform/render/scenery_meshes.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/shape_builder.h"

namespace platform {

namespace {

const glm::vec4 kBark{0.36f, 0.25f, 0.16f, 0};
const glm::vec4 kSteel{0.42f, 0.44f, 0.47f, 0};
const glm::vec4 kDark{0.07f, 0.07f, 0.08f, 0};
const glm::vec4 kLamp{1.0f, 0.9f, 0.65f, 2};
const glm::vec4 kWindow{0.12f, 0.16f, 0.22f, 0};
const glm::vec4 kLitWindow{1.0f, 0.82f, 0.5f, 2};
const glm::vec4 kWhite{0.92f, 0.92f, 0.9f, 0};

using namespace shape_build;
// A box from lo to hi, its faces winding outwards.
void box(Builder& m, glm::vec3 lo, glm::vec3 hi, glm::vec4 col) {
  const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                          {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                          {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  m.quad(p[4], p[5], p[6], p[7], col);  // +Z
  m.quad(p[1], p[0], p[3], p[2], col);  // -Z
  m.quad(p[5], p[1], p[2], p[6], col);  // +X
  m.quad(p[0], p[4], p[7], p[3], col);  // -X
  m.quad(p[7], p[6], p[2], p[3], col);  // +Y
  m.quad(p[0], p[1], p[5], p[4], col);  // -Y
}

// A frustum of a cone about a vertical axis at (x, z): radius r0 at y0 to r1 at y1 (r1 0: a
// point), n sides, flat shaded so the low poly reads as facets. Without its `base` the foot is
// left open (far away it is seen from above or not at all).
void cone(Builder& m, glm::vec2 at, float y0, float y1, float r0, float r1, int n, glm::vec4 col,
          float turn = 0.0f, bool base = true) {
  for (int i = 0; i < n; ++i) {
    const float a0 = turn + 2 * kPi * static_cast<float>(i) / n,
                a1 = turn + 2 * kPi * static_cast<float>(i + 1) / n;
    const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    const glm::vec3 c0(at.x, y0, at.y), c1(at.x, y1, at.y);
    const glm::vec3 b0 = c0 + d0 * r0, b1 = c0 + d1 * r0, t0 = c1 + d0 * r1, t1 = c1 + d1 * r1;
    if (r1 > 0.0f) {
      m.quad(b0, t0, t1, b1, col);
      m.tri(c1, t1, t0, col);
    } else {
      m.tri(b0, c1, b1, col);
    }
    if (base) m.tri(c0, b0, b1, col);
  }
}

// A faceted ball of radius r (per axis) about c: an octahedron split once, each point pushed out
// to the ellipsoid and moved by `jag` of its radius in a fixed pattern (a rock's lumps).
// Leaves are `smooth`: normals from the ball's centre, so light rolls round a canopy. `coarse`
// leaves the octahedron unsplit: 8 faces instead of 32, for far away.
void ball(Builder& m, glm::vec3 c, glm::vec3 r, glm::vec4 col, float jag = 0.0f,
          bool smooth = false, bool coarse = false) {
  const std::size_t start = m.v.size();
  const glm::vec3 o[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const int faces[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0},
                           {4, 3, 0}, {1, 3, 4}, {5, 3, 1}, {0, 3, 5}};
  auto place = [&](glm::vec3 d) {
    d = glm::normalize(d);
    const float h = std::sin(d.x * 12.9898f + d.y * 78.233f + d.z * 37.719f) * 43758.5453f;
    const float k = 1.0f + jag * ((h - std::floor(h)) - 0.5f);
    return c + d * r * k;
  };
  for (const auto& f : faces) {
    const glm::vec3 a = o[f[0]], b = o[f[1]], d = o[f[2]];
    const glm::vec3 ab = a + b, bd = b + d, da = d + a;
    // Wound as in the list above, seen from outside (the octahedron's faces wind outwards).
    const glm::vec3 A = place(a), B = place(b), D = place(d), AB = place(ab), BD = place(bd),
                    DA = place(da);
    const bool outward = glm::dot(glm::cross(b - a, d - a), a + b + d) > 0.0f;
    auto t = [&](glm::vec3 p, glm::vec3 q, glm::vec3 s) {
      if (outward)
        m.tri(p, q, s, col);
      else
        m.tri(p, s, q, col);
    };
    if (coarse) {
      t(A, B, D);
      continue;
    }
    t(A, AB, DA);
    t(AB, B, BD);
    t(DA, BD, D);
    t(AB, BD, DA);
  }
  if (smooth)
    for (std::size_t i = start; i < m.v.size(); ++i)
      m.v[i].normal = glm::normalize((m.v[i].position - c) / (r * r));
}

// Stretches a lumpy mesh to fill the unit cube, its foot on the floor; a flat face's normal is
// worked out again from its winding, a smooth one's stretched the other way.
void fit(Builder& m, bool smooth = false) {
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const ShapeVertex& v : m.v) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  const glm::vec3 scale = 1.0f / glm::max(hi - lo, glm::vec3(1e-6f));
  for (ShapeVertex& v : m.v) {
    v.position = (v.position - lo) * scale - 0.5f;
    v.normal = glm::normalize(v.normal / scale);
  }
  if (smooth) return;
  std::vector<ShapeVertex>& v = m.v;
  for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
    const glm::vec3 n = glm::normalize(
        glm::cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position));
    for (std::size_t k = 0; k < 3; ++k) v[i + k].normal = n;
  }
}

// Each plant and rock in two versions: `far` the same outline in half the triangles or fewer
// (fewer sides, unsplit balls, open feet), drawn where it is a few pixels tall.
void roundTree(Builder& m, bool far) {
  cone(m, {0, 0}, -0.5f, 0.0f, 0.07f, 0.05f, far ? 3 : 6, kBark, 0.0f, !far);
  ball(m, {0.0f, 0.12f, 0.0f}, {0.42f, 0.36f, 0.42f}, kPaint, 0.12f, true, far);
  ball(m, {0.12f, 0.3f, -0.08f}, {0.26f, 0.2f, 0.26f}, kPaint, 0.1f, true, far);
}

void pine(Builder& m, bool far) {
  const int n = far ? 5 : 8;
  cone(m, {0, 0}, -0.5f, -0.3f, 0.06f, 0.05f, far ? 3 : 6, kBark, 0.0f, !far);
  cone(m, {0, 0}, -0.36f, 0.05f, 0.5f, 0.0f, n, kPaint, 0.0f, !far);
  cone(m, {0, 0}, -0.12f, 0.3f, 0.38f, 0.0f, n, kPaint, 0.3f, !far);
  cone(m, {0, 0}, 0.1f, 0.5f, 0.26f, 0.0f, n, kPaint, 0.6f, !far);
}

void bush(Builder& m, bool far) {
  ball(m, {-0.15f, -0.12f, 0.05f}, {0.33f, 0.36f, 0.33f}, kPaint, 0.15f, true, far);
  ball(m, {0.18f, -0.18f, -0.08f}, {0.3f, 0.3f, 0.3f}, kPaint, 0.15f, true, far);
  fit(m, true);
}

void rock(Builder& m, bool far) {
  ball(m, {0.0f, 0.0f, 0.0f}, {0.5f, 0.42f, 0.5f}, kPaint, 0.3f, false, far);
  fit(m);
}

void cactus(Builder& m, bool far) {
  const int n = far ? 3 : 6;
  // Far off the arms' elbows are bars along X, open at their ends (inside the trunk and arm).
  auto elbow = [&](glm::vec3 lo, glm::vec3 hi) {
    if (!far) return box(m, lo, hi, kPaint);
    const glm::vec3 a(lo.x, lo.y, lo.z), b(hi.x, lo.y, lo.z), c(hi.x, hi.y, lo.z),
        d(lo.x, hi.y, lo.z), e(lo.x, lo.y, hi.z), f(hi.x, lo.y, hi.z), g(hi.x, hi.y, hi.z),
        h(lo.x, hi.y, hi.z);
    m.quad(e, f, g, h, kPaint);  // +Z
    m.quad(b, a, d, c, kPaint);  // -Z
    m.quad(h, g, c, d, kPaint);  // +Y
    m.quad(a, b, f, e, kPaint);  // -Y
  };
  cone(m, {0, 0}, -0.5f, 0.5f, 0.16f, 0.13f, far ? 5 : 7, kPaint, 0.0f, !far);
  elbow({0.12f, -0.05f, -0.07f}, {0.32f, 0.07f, 0.07f});
  cone(m, {0.36f, 0.0f}, -0.05f, 0.3f, 0.09f, 0.07f, n, kPaint, 0.0f, !far);
  elbow({-0.3f, 0.08f, -0.06f}, {-0.12f, 0.18f, 0.06f});
  cone(m, {-0.34f, 0.0f}, 0.08f, 0.38f, 0.08f, 0.06f, n, kPaint, 0.0f, !far);
}

// Walls in paint with rows of windows on every side, some of them lit.
void building(Builder& m) {
  box(m, {-0.49f, -0.5f, -0.49f}, {0.49f, 0.5f, 0.49f}, kPaint);
  const int rows = 5, cols = 3;
  for (int side = 0; side < 4; ++side) {
    const float a = side * kPi * 0.5f;
    const glm::vec3 out(std::sin(a), 0, std::cos(a)), along(std::cos(a), 0, -std::sin(a));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const float y0 = -0.4f + r * 0.18f, y1 = y0 + 0.1f;
        const float s0 = -0.38f + c * 0.27f, s1 = s0 + 0.2f;
        const glm::vec3 f = out * 0.495f;
        const bool lit = ((r * 7 + c * 3 + side * 5) % 6) == 0;
        m.quad(f + along * s0 + glm::vec3(0, y0, 0), f + along * s1 + glm::vec3(0, y0, 0),
               f + along * s1 + glm::vec3(0, y1, 0), f + along * s0 + glm::vec3(0, y1, 0),
               lit ? kLitWindow : kWindow);
      }
  }
}

// One bay of fence along X: two posts and two rails.
void fence(Builder& m) {
  for (float x : {-0.47f, 0.47f})
    box(m, {x - 0.03f, -0.5f, -0.3f}, {x + 0.03f, 0.5f, 0.3f}, kPaint);
  box(m, {-0.5f, 0.1f, -0.15f}, {0.5f, 0.28f, 0.15f}, kWhite);
  box(m, {-0.5f, -0.2f, -0.15f}, {0.5f, -0.05f, 0.15f}, kWhite);
}

// A pole with an arm reaching over the road (+X) and the lamp under its end.
void lampPost(Builder& m) {
  cone(m, {-0.4f, 0.0f}, -0.5f, 0.45f, 0.06f, 0.04f, 6, kSteel);
  box(m, {-0.42f, 0.42f, -0.05f}, {0.45f, 0.48f, 0.05f}, kSteel);
  box(m, {0.2f, 0.36f, -0.12f}, {0.5f, 0.42f, 0.12f}, kLamp);
}

// Rows of seats stepping back (-Z to +Z up) under a roof on posts.
void grandstand(Builder& m) {
  for (int r = 0; r < 5; ++r) {
    const float z0 = -0.5f + r * 0.16f, top = -0.5f + (r + 1) * 0.12f;
    box(m, {-0.5f, -0.5f, z0}, {0.5f, top, z0 + 0.16f}, r % 2 ? kPaint : kWhite);
  }
  box(m, {-0.5f, -0.5f, 0.3f}, {0.5f, 0.2f, 0.5f}, kPaint);
  for (float x : {-0.47f, 0.47f})
    box(m, {x - 0.02f, 0.2f, 0.36f}, {x + 0.02f, 0.42f, 0.42f}, kSteel);
  box(m, {-0.5f, 0.42f, -0.35f}, {0.5f, 0.5f, 0.5f}, kPaint);
}

// A board on two legs, facing -Z (a driver coming along +Z), its chevrons pointing +X on both
// faces: turned half round it points the other way.
void arrowBoard(Builder& m) {
  for (float x : {-0.35f, 0.35f})
    box(m, {x - 0.03f, -0.5f, -0.03f}, {x + 0.03f, 0.0f, 0.03f}, kSteel);
  box(m, {-0.5f, 0.0f, -0.04f}, {0.5f, 0.5f, 0.04f}, kPaint);
  for (int k = 0; k < 3; ++k) {
    const float x = -0.32f + k * 0.26f;
    for (float z : {-0.045f, 0.045f}) {
      const glm::vec3 a(x, 0.08f, z), b(x + 0.1f, 0.08f, z), c(x + 0.24f, 0.25f, z),
          d(x + 0.1f, 0.42f, z), e(x, 0.42f, z), f(x + 0.14f, 0.25f, z);
      if (z < 0) {  // seen from -Z, +X is to the viewer's right: wind clockwise in x, y
        m.quad(a, f, c, b, kDark);
        m.quad(f, e, d, c, kDark);
      } else {
        m.quad(a, b, c, f, kDark);
        m.quad(f, c, d, e, kDark);
      }
    }
  }
}

// Two poles with a cloth between them at the top.
void banner(Builder& m) {
  for (float x : {-0.48f, 0.48f})
    box(m, {x - 0.02f, -0.5f, -0.02f}, {x + 0.02f, 0.5f, 0.02f}, kSteel);
  box(m, {-0.46f, 0.1f, -0.01f}, {0.46f, 0.45f, 0.01f}, kPaint);
  box(m, {-0.44f, 0.2f, -0.015f}, {0.44f, 0.24f, 0.015f}, kWhite);
}

}  // namespace

std::vector<ShapeVertex> sceneryMesh(MeshRenderer::Shape shape, bool far) {
  Builder m;
  using S = MeshRenderer::Shape;
  switch (shape) {
    case S::TreeRound:
      roundTree(m, far);
      break;
    case S::TreePine:
      pine(m, far);
      break;
    case S::Bush:
      bush(m, far);
      break;
    case S::Rock:
      rock(m, far);
      break;
    case S::Cactus:
      cactus(m, far);
      break;
    default:
      break;
  }
  if (far) return m.v;  // the rest have no lighter version
  switch (shape) {
    case S::Building:
      building(m);
      break;
    case S::Fence:
      fence(m);
      break;
    case S::LampPost:
      lampPost(m);
      break;
    case S::Grandstand:
      grandstand(m);
      break;
    case S::ArrowBoard:
      arrowBoard(m);
      break;
    case S::Banner:
      banner(m);
      break;
    default:
      break;
  }
  return m.v;
}

}  // namespace platform
