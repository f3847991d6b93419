// SPDX-License-Identifier: MIT
// The road's triangles from its sections: a top surface per span, half-pipe sides, rails, a
// slab edge and underside so the road reads as a solid deck, and centre dashes on plain road.
// The collider is built from these same triangles.
#include <algorithm>
#include <cmath>

#include "platform/track/track_layout.h"
#include "platform/track/track_look.h"

namespace platform {

namespace {

using Surface = TriangleMesh::Surface;

constexpr float kPi = 3.14159265358979f;
constexpr float kDeck = 0.6f;        // slab thickness under the road
constexpr float kRailHeight = 0.8f;  // above the road
constexpr float kRailWidth = 0.25f;
constexpr float kPipeRadius = 5.0f;  // radius of a half-pipe's sides

glm::vec4 hex(unsigned rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1.0f};
}

glm::vec4 colourOf(Surface s, int stripe) {
  const SurfaceLook& look = surfaceLook(s);
  return stripe % 2 ? look.stripe : look.colour;
}

class MeshWriter {
 public:
  explicit MeshWriter(TriangleMesh& m) : m_(m) {}

  // A quad a-b-c-d (in order round its edge), facing `towards`.
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec3& towards, Surface s,
            const glm::vec4& colour) {
    glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, n) < 1e-12f) n = glm::cross(c - a, d - a);
    if (glm::dot(n, n) < 1e-12f) return;
    n = glm::normalize(n);
    if (glm::dot(n, towards) < 0.0f) {
      std::swap(b, d);
      n = -n;
    }
    const auto base = static_cast<std::uint32_t>(m_.positions.size());
    for (const glm::vec3& v : {a, b, c, d}) {
      m_.positions.push_back(v);
      m_.normals.push_back(n);
      m_.colors.push_back(colour);
      m_.surfaces.push_back(s);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m_.indices.push_back(base + i);
  }

 private:
  TriangleMesh& m_;
};

// A point of a section's cross-profile: lateral offset and height in the section's frame.
glm::vec3 at(const TrackSection& s, float lateral, float height) {
  const glm::vec3 r = glm::normalize(glm::cross(s.up, s.forward));
  return s.position + r * lateral + s.up * height;
}

// The cross-profile across the top: lateral, height pairs from the left edge to the right.
std::vector<glm::vec2> profile(const TrackSection& s, float wallBank) {
  std::vector<glm::vec2> p;
  const float hw = s.halfWidth;
  if (wallBank <= 0.0f) return {{-hw, 0.0f}, {0.0f, 0.0f}, {hw, 0.0f}};
  const int steps = 6;
  const float top = wallBank * kPi / 180.0f;
  for (int i = steps; i >= 1; --i) {
    const float a = top * static_cast<float>(i) / steps;
    p.push_back({-hw - kPipeRadius * std::sin(a), kPipeRadius * (1 - std::cos(a))});
  }
  p.push_back({-hw, 0.0f});
  p.push_back({0.0f, 0.0f});
  p.push_back({hw, 0.0f});
  for (int i = 1; i <= steps; ++i) {
    const float a = top * static_cast<float>(i) / steps;
    p.push_back({hw + kPipeRadius * std::sin(a), kPipeRadius * (1 - std::cos(a))});
  }
  return p;
}

void span(MeshWriter& w, const TrackSection& a, const TrackSection& b, int index) {
  const Surface surface = b.surface;
  const int stripe = index / 2;
  const glm::vec4 top = colourOf(surface, surface == Surface::Finish ? index : stripe);
  const std::vector<glm::vec2> pa = profile(a, b.wallBank), pb = profile(b, b.wallBank);
  const glm::vec3 upA = a.up, upB = b.up, up = glm::normalize(upA + upB);
  const int flatFrom = b.wallBank > 0.0f ? 6 : 0, flatTo = flatFrom + 2;
  for (std::size_t k = 0; k + 1 < pa.size(); ++k) {
    const bool floor = static_cast<int>(k) >= flatFrom && static_cast<int>(k) < flatTo;
    const glm::vec4 c = floor || surface != Surface::Wall ? top : hex(0x6c3483);
    const glm::vec3 p0 = at(a, pa[k].x, pa[k].y), p1 = at(a, pa[k + 1].x, pa[k + 1].y);
    const glm::vec3 q0 = at(b, pb[k].x, pb[k].y), q1 = at(b, pb[k + 1].x, pb[k + 1].y);
    // The side's inward normal: up, tilted towards the middle of the road.
    const glm::vec3 towards = glm::cross(q1 - q0, b.forward) + glm::cross(p1 - p0, a.forward);
    w.quad(p0, p1, q1, q0, glm::dot(towards, up) >= 0.0f ? towards : -towards, surface, c);
  }
  // Centre dashes on plain road, lifted clear of the surface.
  if (surface == Surface::Road && stripe % 2 == 0 && b.wallBank <= 0.0f) {
    const float d = 0.12f, h = 0.02f;
    w.quad(at(a, -d, h), at(a, d, h), at(b, d, h), at(b, -d, h), up, surface, hex(0xf4f6f7));
  }
  glm::vec2 leftA = pa.front(), rightA = pa.back(), leftB = pb.front(), rightB = pb.back();
  const glm::vec3 rA = glm::normalize(glm::cross(upA, a.forward));
  const glm::vec3 rB = glm::normalize(glm::cross(upB, b.forward));
  const glm::vec4 side = colourOf(Surface::Side, 0);
  for (int s : {-1, 1}) {
    const glm::vec2 ea = s < 0 ? leftA : rightA, eb = s < 0 ? leftB : rightB;
    const glm::vec3 out = (rA + rB) * (0.5f * static_cast<float>(s));
    float edgeA = ea.x, edgeB = eb.x;
    if (b.rails && b.wallBank <= 0.0f) {
      const float fs = static_cast<float>(s);
      const glm::vec4 rc = colourOf(Surface::Rail, stripe);
      const float ia = ea.x, ib = eb.x, oa = ea.x + fs * kRailWidth, ob = eb.x + fs * kRailWidth;
      w.quad(at(a, ia, 0), at(a, ia, kRailHeight), at(b, ib, kRailHeight), at(b, ib, 0), -out,
             Surface::Rail, rc);
      w.quad(at(a, ia, kRailHeight), at(a, oa, kRailHeight), at(b, ob, kRailHeight),
             at(b, ib, kRailHeight), up, Surface::Rail, rc);
      w.quad(at(a, oa, kRailHeight), at(a, oa, -kDeck), at(b, ob, -kDeck), at(b, ob, kRailHeight),
             out, Surface::Rail, rc);
      edgeA = oa;
      edgeB = ob;
    } else {
      w.quad(at(a, ea.x, ea.y), at(a, ea.x, -kDeck), at(b, eb.x, -kDeck), at(b, eb.x, eb.y), out,
             Surface::Side, side);
    }
    if (s < 0)
      leftA.x = edgeA, leftB.x = edgeB;
    else
      rightA.x = edgeA, rightB.x = edgeB;
  }
  w.quad(at(a, leftA.x, -kDeck), at(a, rightA.x, -kDeck), at(b, rightB.x, -kDeck),
         at(b, leftB.x, -kDeck), -up, Surface::Side, side);
}

// The faces that close a deck where it ends (the kicker's lip, the landing's front edge).
void cap(MeshWriter& w, const TrackSection& s, float facing) {
  const std::vector<glm::vec2> p = profile(s, 0.0f);
  const float l = p.front().x, r = p.back().x;
  w.quad(at(s, l, 0), at(s, r, 0), at(s, r, -kDeck), at(s, l, -kDeck), s.forward * facing,
         Surface::Side, colourOf(Surface::Side, 0));
}

}  // namespace

TriangleMesh meshOf(const TrackLayout& layout) {
  TriangleMesh m;
  MeshWriter w(m);
  const auto& s = layout.sections;
  // A plain span makes about ten quads: room for them up front spares a long track the copies
  // of every growth step.
  const std::size_t quads = s.size() * 10;
  m.positions.reserve(4 * quads);
  m.normals.reserve(4 * quads);
  m.colors.reserve(4 * quads);
  m.surfaces.reserve(4 * quads);
  m.indices.reserve(6 * quads);
  for (std::size_t k = 0; k <= static_cast<std::size_t>(Surface::Finish); ++k) {
    const SurfaceLook& look = surfaceLook(static_cast<Surface>(k));
    m.materials.push_back({look.texture ? look.texture : "", look.tile});
  }
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i].hole) {
      if (!s[i - 1].hole) cap(w, s[i - 1], 1.0f);
      continue;
    }
    if (s[i - 1].hole && i >= 2) cap(w, s[i - 1], -1.0f);
    span(w, s[i - 1], s[i], static_cast<int>(i));
  }
  return m;
}

}  // namespace platform
