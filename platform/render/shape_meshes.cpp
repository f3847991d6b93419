// SPDX-License-Identifier: MIT
// Low-poly shapes: flat faces where edges are hard, smooth normals around cylinders and spheres.
#include "platform/render/shape_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/scenery_meshes.h"
#include "platform/render/shape_builder.h"

namespace platform {

namespace {

using namespace shape_build;

const glm::vec4 kGlass{0.10f, 0.14f, 0.20f, 0};
const glm::vec4 kGrille{0.08f, 0.08f, 0.09f, 0};
const glm::vec4 kHeadLight{1.0f, 0.97f, 0.85f, 2};
const glm::vec4 kTailLight{0.60f, 0.04f, 0.03f, 0};
const glm::vec4 kRim{0.78f, 0.80f, 0.83f, 0};
const glm::vec4 kHub{0.30f, 0.31f, 0.33f, 0};

void box(Builder& b) {
  const float h = 0.5f;
  b.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +Z
  b.quad({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});  // -Z
  b.quad({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});      // +X
  b.quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -X
  b.quad({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});      // +Y
  b.quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -Y
}

// A box with its edges and corners cut at 45 degrees, `cut` of the side in from each face: the
// cut faces catch the light at another angle, so a block reads as solid at any distance.
void bevelBox(Builder& b, float cut) {
  const float h = 0.5f, in = h - cut;
  // Each face wound to face out: the shape is convex around the origin.
  auto face = [&](std::initializer_list<glm::vec3> ring) {
    std::vector<glm::vec3> p(ring);
    glm::vec3 centre(0.0f);
    for (const glm::vec3& q : p) centre += q / static_cast<float>(p.size());
    if (glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), centre) < 0.0f)
      std::reverse(p.begin(), p.end());
    for (std::size_t i = 1; i + 1 < p.size(); ++i) b.tri(p[0], p[i], p[i + 1]);
  };
  // A point with `full` on axis a (signed), `in` on the others (signed).
  auto at = [](int a, float va, int c, float vc, int d, float vd) {
    glm::vec3 p;
    p[a] = va, p[c] = vc, p[d] = vd;
    return p;
  };
  for (int a = 0; a < 3; ++a) {
    const int c = (a + 1) % 3, d = (a + 2) % 3;
    for (float s : {-1.0f, 1.0f}) {
      face({at(a, s * h, c, -in, d, -in), at(a, s * h, c, in, d, -in), at(a, s * h, c, in, d, in),
            at(a, s * h, c, -in, d, in)});
      // The edges between this face and the next axis's.
      for (float t : {-1.0f, 1.0f})
        face({at(a, s * h, c, t * in, d, -in), at(a, s * h, c, t * in, d, in),
              at(a, s * in, c, t * h, d, in), at(a, s * in, c, t * h, d, -in)});
    }
  }
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f})
        face({{x * h, y * in, z * in}, {x * in, y * h, z * in}, {x * in, y * in, z * h}});
}

void ramp(Builder& b) {
  const float h = 0.5f;
  b.quad({-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h});    // slope
  b.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // back wall at +Z
  b.quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // bottom
  b.tri({h, -h, -h}, {h, h, h}, {h, -h, h});
  b.tri({-h, -h, -h}, {-h, -h, h}, {-h, h, h});
}

// Around the Y axis: the side smooth, the caps flat; `cap` colours a cap's triangle i of n at
// radius band (inner true for the middle disc).
template <class Cap>
void lathe(Builder& b, int n, float capInner, Cap cap) {
  for (int i = 0; i < n; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / n,
                a1 = 2 * kPi * static_cast<float>(i + 1) / n;
    const glm::vec3 n0(std::cos(a0), 0, std::sin(a0)), n1(std::cos(a1), 0, std::sin(a1));
    const glm::vec3 p0 = 0.5f * n0, p1 = 0.5f * n1;
    const glm::vec3 up(0, 0.5f, 0);
    // Side: smooth normals.
    b.v.push_back({p0 - up, n0, kPaint});
    b.v.push_back({p0 + up, n0, kPaint});
    b.v.push_back({p1 + up, n1, kPaint});
    b.v.push_back({p0 - up, n0, kPaint});
    b.v.push_back({p1 + up, n1, kPaint});
    b.v.push_back({p1 - up, n1, kPaint});
    for (float y : {0.5f, -0.5f}) {
      const glm::vec3 c(0, y, 0), q0 = p0 + glm::vec3(0, y, 0), q1 = p1 + glm::vec3(0, y, 0);
      const glm::vec3 m0 = c + (q0 - c) * capInner, m1 = c + (q1 - c) * capInner;
      const bool top = y > 0;
      // Outer band, then the inner disc.
      if (top) {
        b.quad(m0, m1, q1, q0, cap(i, false));
        b.tri(c, m1, m0, cap(i, true));
      } else {
        b.quad(m0, q0, q1, m1, cap(i, false));
        b.tri(c, m0, m1, cap(i, true));
      }
    }
  }
}

void sphere(Builder& b) {
  const int rings = 12, segs = 24;
  auto at = [](int r, int s) {
    const float a = kPi * (static_cast<float>(r) / rings - 0.5f);
    const float t = 2 * kPi * static_cast<float>(s) / segs;
    return glm::vec3(std::cos(a) * std::cos(t), std::sin(a), std::cos(a) * std::sin(t));
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      const glm::vec3 a = at(r, s), c = at(r + 1, s), d = at(r + 1, s + 1), e = at(r, s + 1);
      for (const glm::vec3& p : {a, c, d, a, d, e}) b.v.push_back({0.5f * p, p, kPaint});
    }
}

void plane(Builder& b) {
  b.quad({-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f});
}

// A lower body's side profile (z forward, y up), counter-clockwise from the rear of the floor:
// seven points, the nose from point 2 to 3, the tail from point 6 back to 0. Convex.
using Profile = std::array<glm::vec2, 7>;

// The starter's: a bonnet falling to the nose, a short boot.
constexpr Profile kSaloon{{{-0.47f, -0.5f},
                           {0.47f, -0.5f},
                           {0.5f, -0.12f},
                           {0.47f, 0.22f},
                           {0.12f, 0.5f},
                           {-0.44f, 0.5f},
                           {-0.5f, 0.12f}}};
// A coupe's: a low, sharp nose and a long raked bonnet.
constexpr Profile kWedge{{{-0.48f, -0.5f},
                          {0.48f, -0.5f},
                          {0.5f, -0.25f},
                          {0.4f, 0.1f},
                          {0.0f, 0.5f},
                          {-0.46f, 0.5f},
                          {-0.5f, 0.1f}}};
// A hatch's: upright nose and tail, a short flat bonnet.
constexpr Profile kBoxy{{{-0.49f, -0.5f},
                         {0.49f, -0.5f},
                         {0.5f, -0.1f},
                         {0.48f, 0.3f},
                         {0.3f, 0.5f},
                         {-0.48f, 0.5f},
                         {-0.5f, 0.3f}}};

// The profile extruded across X; the nose has a grille between the head lights, the tail its
// tail lamps, both in the faces' planes.
void carBody(Builder& b, const Profile& p) {
  constexpr int n = static_cast<int>(Profile{}.size());
  auto L = [&](int i) { return glm::vec3(-0.5f, p[i].y, p[i].x); };
  auto R = [&](int i) { return glm::vec3(0.5f, p[i].y, p[i].x); };
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    if (i == 2 || i == 6) {
      auto at = [&](float s, float t) {
        return glm::mix(glm::mix(L(i), R(i), s), glm::mix(L(j), R(j), s), t);
      };
      const float cuts[] = {0.0f, 0.06f, 0.28f, 0.72f, 0.94f, 1.0f};
      const bool nose = i == 2;
      // Rows along the segment: [0, a] and [b, 1] plain, [a, b] the lamps' row.
      const float a = nose ? 0.55f : 0.08f, b2 = nose ? 1.0f : 0.4f;
      const glm::vec4 lamp = nose ? kHeadLight : kTailLight;
      const glm::vec4 fill[] = {kPaint, lamp, nose ? kGrille : kPaint, lamp, kPaint};
      for (int k = 0; k < 5; ++k) {
        const float s0 = cuts[k], s1 = cuts[k + 1];
        b.quad(at(s0, 0.0f), at(s1, 0.0f), at(s1, a), at(s0, a), nose && k == 2 ? kGrille : kPaint);
        b.quad(at(s0, a), at(s1, a), at(s1, b2), at(s0, b2), fill[k]);
        if (b2 < 1.0f) b.quad(at(s0, b2), at(s1, b2), at(s1, 1.0f), at(s0, 1.0f));
      }
      continue;
    }
    b.quad(R(i), R(j), L(j), L(i));
  }
  for (int i = 1; i + 1 < n; ++i) {
    b.tri(R(0), R(i + 1), R(i));
    b.tri(L(0), L(i), L(i + 1));
  }
}

// A cabin's roof over its full-size base: from `rear` to `front` along z, `halfWidth` across.
struct Roof {
  float rear, front, halfWidth;
};
constexpr Roof kSaloonRoof{-0.32f, 0.18f, 0.42f};
constexpr Roof kFastbackRoof{-0.08f, 0.22f, 0.4f};  // a long sloping rear window
constexpr Roof kHatchRoof{-0.47f, 0.26f, 0.45f};    // nearly upright front to back

// The cabin: a roof narrower than its base; windscreen, rear window and side windows framed.
void carCabin(Builder& b, const Roof& r) {
  const glm::vec3 b0(-0.5f, -0.5f, -0.5f), b1(0.5f, -0.5f, -0.5f), b2(0.5f, -0.5f, 0.5f),
      b3(-0.5f, -0.5f, 0.5f);
  const glm::vec3 t0(-r.halfWidth, 0.5f, r.rear), t1(r.halfWidth, 0.5f, r.rear),
      t2(r.halfWidth, 0.5f, r.front), t3(-r.halfWidth, 0.5f, r.front);
  b.framed(b3, b2, t2, t3, 0.08f, kGlass);  // windscreen, facing +Z
  b.framed(b1, b0, t0, t1, 0.1f, kGlass);   // rear window
  b.framed(b2, b1, t1, t2, 0.14f, kGlass);  // +X side
  b.framed(b0, b3, t3, t0, 0.14f, kGlass);  // -X side
  b.quad(t3, t2, t1, t0);                   // roof
  b.quad(b0, b1, b2, b3);                   // floor
}

}  // namespace

std::vector<ShapeVertex> shapeMesh(MeshRenderer::Shape shape) {
  Builder b;
  using S = MeshRenderer::Shape;
  switch (shape) {
    case S::Box:
      box(b);
      break;
    case S::BevelBox:
      bevelBox(b, 0.07f);
      break;
    case S::Ramp:
      ramp(b);
      break;
    case S::Cylinder:
      lathe(b, 24, 0.0f, [](int, bool) { return kPaint; });
      break;
    case S::Sphere:
      sphere(b);
      break;
    case S::Plane:
      plane(b);
      break;
    case S::Triangles:
      break;
    default:
      return sceneryMesh(shape);
    case S::CarBody:
      carBody(b, kSaloon);
      break;
    case S::CarBodyWedge:
      carBody(b, kWedge);
      break;
    case S::CarBodyBoxy:
      carBody(b, kBoxy);
      break;
    case S::CarCabin:
      carCabin(b, kSaloonRoof);
      break;
    case S::CarCabinFastback:
      carCabin(b, kFastbackRoof);
      break;
    case S::CarCabinHatch:
      carCabin(b, kHatchRoof);
      break;
    case S::Wheel:
      // Five spokes over twenty segments, so a turning wheel is seen to turn.
      lathe(b, 20, 0.66f, [](int i, bool inner) {
        if (!inner) return kPaint;
        return i % 4 < 2 ? kRim : kHub;
      });
      break;
  }
  return b.v;
}

std::vector<ShapeVertex> farShapeMesh(MeshRenderer::Shape shape) {
  return sceneryMesh(shape, true);
}

bool isCarPaint(MeshRenderer::Shape shape) {
  using S = MeshRenderer::Shape;
  switch (shape) {
    case S::CarBody:
    case S::CarBodyWedge:
    case S::CarBodyBoxy:
    case S::CarCabin:
    case S::CarCabinFastback:
    case S::CarCabinHatch:
      return true;
    default:
      return false;
  }
}

}  // namespace platform
