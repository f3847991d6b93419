// SPDX-License-Identifier: MIT
// The height field around a road: natural ground from seeded noise, then the road's say over
// it. Every road span is laid into the grid once: the nearest span tells each vertex how high
// the road's edge is and whether the road runs over a void there, and every span caps the ground
// under its own footprint, so the ground can never come up through the road.
#include "platform/track/terrain_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr float kMargin = 170.0f;      // drawn ground past the road's footprint, every side
constexpr float kReach = 55.0f;        // how far from its edge the road shapes the ground
constexpr float kShoulder = 3.0f;      // flat ground at the edge's height beside the road
constexpr float kBankSlope = 0.6f;     // an embankment's or a cut's rise per metre (about 31°)
constexpr float kUnderRoad = 0.06f;    // the ground stays this far under the road's surface
constexpr float kBaseWindow = 100.0f;  // metres of road either side that set its ground level
constexpr float kNoiseScale = 190.0f;  // metres across the largest hills
constexpr int kFollowStride = 4;       // sections per span for the nearest-road pass
constexpr float kFar = std::numeric_limits<float>::max();

std::uint32_t hash(std::int32_t x, std::int32_t z, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9e3779b9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85ebca6bu;
  h = (h ^ (h >> 13)) * 0xc2b2ae35u;
  h ^= static_cast<std::uint32_t>(z) * 0x27d4eb2fu;
  h = (h ^ (h >> 15)) * 0x165667b1u;
  return h ^ (h >> 16);
}

float lattice(std::int32_t x, std::int32_t z, std::uint32_t seed) {
  return static_cast<float>(hash(x, z, seed) & 0xffffu) / 65535.0f * 2.0f - 1.0f;
}

// Smooth value noise in -1..1, one lattice step per unit.
float valueNoise(float x, float z, std::uint32_t seed) {
  const float fx = std::floor(x), fz = std::floor(z);
  const auto ix = static_cast<std::int32_t>(fx), iz = static_cast<std::int32_t>(fz);
  const float u = glm::smoothstep(0.0f, 1.0f, x - fx), v = glm::smoothstep(0.0f, 1.0f, z - fz);
  const float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
  const float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
  return (a + (b - a) * u) * (1.0f - v) + (c + (d - c) * u) * v;
}

// Rolling hills, about -1..1; rougher ground keeps more of the small octaves and gets crests.
float hillNoise(float x, float z, const TerrainSettings& s) {
  const float keep = 0.3f + 0.35f * s.roughness;
  float sum = 0.0f, amp = 1.0f, total = 0.0f, f = 1.0f / kNoiseScale;
  for (int o = 0; o < 5; ++o) {
    float n = valueNoise(x * f, z * f, s.seed + static_cast<std::uint32_t>(o) * 101u);
    if (o > 0) n = n * (1.0f - s.roughness) + (1.0f - 2.0f * std::abs(n)) * s.roughness;
    sum += n * amp;
    total += amp;
    amp *= keep;
    f *= 2.03f;
  }
  return sum / total * 1.6f;
}

// Section k's road sits level enough to meet the ground (a loop's sides and top do not).
bool upright(const TrackSection& s) { return s.up.y > 0.8f; }

// The horizontal right of the road at a section, and how steeply its surface rises along it.
struct Across {
  glm::vec2 right{1.0f, 0.0f};
  float rise = 0.0f;   // metres up per metre to the right
  float reach = 5.0f;  // the edge's horizontal distance from the centreline
};

Across across(const TrackSection& s) {
  const glm::vec3 r = glm::cross(s.up, s.forward);
  const float flat = std::hypot(r.x, r.z);
  Across a;
  if (flat < 1e-4f || !upright(s)) {
    const glm::vec2 f(s.forward.x, s.forward.z);
    const float len = glm::length(f);
    a.right = len > 1e-4f ? glm::vec2(f.y, -f.x) / len : glm::vec2(1.0f, 0.0f);
    a.reach = s.halfWidth;
    return a;
  }
  a.right = glm::vec2(r.x, r.z) / flat;
  // A half-pipe's floor is its lowest part: the ground meets that, not the rising sides.
  a.rise = s.wallBank > 0.0f ? 0.0f : r.y / flat;
  a.reach = s.halfWidth * flat;
  return a;
}

// The road surface's height at `side` metres (horizontal) right of section s's centreline,
// held to its edges.
float surfaceAt(const TrackSection& s, const Across& a, float side) {
  return s.position.y + a.rise * std::clamp(side, -a.reach, a.reach);
}

// What the ground under and beside section s may not rise above: the surface, carried on down
// past the low edge of a banked road for a cell's diagonal. A triangle with a corner under the
// road has every corner within that of it, and a concave cap keeps its inside under the road too
// (the surface held flat past the low edge would let a triangle across that edge rise over it).
float capAt(const TrackSection& s, const Across& a, float side, float cell) {
  const float past =
      std::abs(a.rise) * std::min(std::max(0.0f, std::abs(side) - a.reach), cell * 1.5f);
  const bool lowSide = (side < 0.0f) == (a.rise > 0.0f);
  return surfaceAt(s, a, side) - (lowSide ? past : 0.0f);
}

// The road's usual ground level at each section: the lowest road within kBaseWindow of it.
std::vector<float> groundLevels(const TrackLayout& layout) {
  const auto& s = layout.sections;
  std::vector<float> out(s.size(), 0.0f);
  std::size_t lo = 0, hi = 0;
  for (std::size_t k = 0; k < s.size(); ++k) {
    while (s[lo].distance < s[k].distance - kBaseWindow) ++lo;
    while (hi + 1 < s.size() && s[hi + 1].distance <= s[k].distance + kBaseWindow) ++hi;
    float low = s[k].position.y;
    for (std::size_t m = lo; m <= hi; m += 4)
      if (upright(s[m])) low = std::min(low, s[m].position.y);
    out[k] = low;
  }
  return out;
}

// What the nearest road span tells a vertex.
struct Nearest {
  float distance = kFar;  // from the road's edge, 0 under it
  float edge = 0.0f;      // the road surface's height where the vertex faces it
  float level = 0.0f;     // the road's ground level there
  bool void_ = false;
};

// The grid vertices within `reach` of span a-b: where each projects onto the span (`t`, 0 at a
// and 1 at b, unclamped), its signed horizontal distance to the right, and how far it lies past
// the span's nearer end.
struct SpanPoint {
  float t, side, past;
};

// The square of a vertex's distance from the footprint of a span `hw` wide each side.
float footprint2(const SpanPoint& sp, float hw) {
  const float out = std::max(0.0f, std::abs(sp.side) - hw);
  return out * out + sp.past * sp.past;
}
template <class Visit>
void visitSpan(const TerrainFrame& fr, int columns, int rows, const TrackSection& a,
               const TrackSection& b, float reach, Visit&& visit) {
  const glm::vec2 pa(a.position.x, a.position.z), pb(b.position.x, b.position.z);
  const glm::vec2 lo = glm::min(pa, pb) - glm::vec2(reach),
                  hi = glm::max(pa, pb) + glm::vec2(reach);
  const int i0 = std::max(0, static_cast<int>(std::floor((lo.x - fr.lo.x) / fr.cell)));
  const int i1 = std::min(columns - 1, static_cast<int>(std::ceil((hi.x - fr.lo.x) / fr.cell)));
  const int j0 = std::max(0, static_cast<int>(std::floor((lo.y - fr.lo.y) / fr.cell)));
  const int j1 = std::min(rows - 1, static_cast<int>(std::ceil((hi.y - fr.lo.y) / fr.cell)));
  const glm::vec2 ab = pb - pa;
  const float len2 = glm::dot(ab, ab), len = std::sqrt(len2);
  glm::vec2 dir = len2 > 1e-8f ? ab / len : glm::vec2(a.forward.x, a.forward.z);
  if (glm::dot(dir, dir) < 1e-8f) dir = glm::vec2(0.0f, 1.0f);
  dir = glm::normalize(dir);
  const glm::vec2 right(dir.y, -dir.x);
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const glm::vec2 q(fr.lo.x + i * fr.cell, fr.lo.y + j * fr.cell);
      const float along = glm::dot(q - pa, dir);
      const float t = len2 > 1e-8f ? along / len : 0.0f;
      const glm::vec2 c = pa + dir * std::clamp(along, 0.0f, len), off = q - c;
      if (glm::dot(off, off) > reach * reach) continue;
      visit(i, j, SpanPoint{t, glm::dot(q - pa, right), std::max({0.0f, -along, along - len})});
    }
}

}  // namespace

bool overVoid(const TrackLayout& layout, std::size_t k) {
  const TrackSection& s = layout.sections[k];
  return s.hole || s.surface == TriangleMesh::Surface::Bridge;
}

TerrainFrame terrainFrame(const TrackLayout& layout, const TerrainSettings& settings) {
  TerrainFrame fr;
  glm::vec2 lo(kFar), hi(-kFar);
  float lowest = kFar;
  for (const TrackSection& s : layout.sections) {
    lo = glm::min(lo, glm::vec2(s.position.x, s.position.z) - glm::vec2(s.halfWidth));
    hi = glm::max(hi, glm::vec2(s.position.x, s.position.z) + glm::vec2(s.halfWidth));
    lowest = std::min(lowest, s.position.y - s.halfWidth);
    fr.top = std::max(fr.top, s.position.y);
  }
  if (layout.sections.empty()) lo = hi = glm::vec2(0.0f), lowest = 0.0f, fr.top = 0.0f;
  const std::vector<float> levels = groundLevels(layout);
  double sum = 0.0;
  for (float l : levels) sum += l;
  fr.base = levels.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(levels.size()));
  // The drawn field grows with the road, but its cell count stays near 100k vertices.
  const glm::vec2 span = hi - lo + glm::vec2(2.0f * kMargin);
  fr.cell = std::max(5.0f, std::ceil(std::sqrt(span.x * span.y / 40000.0f)));
  fr.lo = glm::floor((lo - glm::vec2(kMargin)) / fr.cell) * fr.cell;
  fr.hi = fr.lo + glm::ceil(span / fr.cell) * fr.cell;
  // A car may drive on all the ground it sees, up to the edge where it ends.
  fr.reachLo = fr.lo;
  fr.reachHi = fr.hi;
  fr.waterLevel = std::min(fr.base + settings.water, lowest - kWaterBelowRoad);
  return fr;
}

TerrainField makeTerrainField(const TrackLayout& layout, const TerrainSettings& settings) {
  TerrainField f;
  f.frame = terrainFrame(layout, settings);
  const TerrainFrame& fr = f.frame;
  f.columns = static_cast<int>(std::lround((fr.hi.x - fr.lo.x) / fr.cell)) + 1;
  f.rows = static_cast<int>(std::lround((fr.hi.y - fr.lo.y) / fr.cell)) + 1;
  const std::size_t n = static_cast<std::size_t>(f.columns) * static_cast<std::size_t>(f.rows);
  std::vector<Nearest> near(n);
  std::vector<float> cap(n, kFar);
  const auto& s = layout.sections;
  const std::vector<float> levels = groundLevels(layout);
  auto index = [&](int i, int j) { return static_cast<std::size_t>(j) * f.columns + i; };

  // The nearest span: a few sections at a time, each span's chord within centimetres of the
  // road. On a tie a span over ground wins, so a ravine stays within its own gap.
  for (std::size_t k = kFollowStride; k < s.size() + kFollowStride - 1; k += kFollowStride) {
    const std::size_t kb = std::min(k, s.size() - 1), ka = k - kFollowStride;
    const TrackSection &a = s[ka], &b = s[kb];
    bool isVoid = false;
    for (std::size_t m = ka + 1; m <= kb; ++m) isVoid = isVoid || overVoid(layout, m);
    const bool follows = upright(a) && upright(b);
    const Across xa = across(a), xb = across(b);
    const float hw = std::max(xa.reach, xb.reach);
    visitSpan(fr, f.columns, f.rows, a, b, hw + kReach, [&](int i, int j, const SpanPoint& sp) {
      Nearest& nv = near[index(i, j)];
      // From the span's footprint (a span further along the road is not under the vertex),
      // squared until every span is laid.
      const float d = footprint2(sp, hw);
      if (d > kReach * kReach) return;
      const float t = std::clamp(sp.t, 0.0f, 1.0f), side = sp.side;
      if (!follows) {
        // A loop's sides and top: nothing to meet, but nothing stands under them either.
        if (nv.distance == kFar) nv.level = levels[ka], nv.edge = levels[ka], nv.void_ = true;
        nv.distance = std::min(nv.distance, d);
        return;
      }
      if (d > nv.distance || (d == nv.distance && isVoid)) return;
      nv.distance = d;
      nv.edge = surfaceAt(a, xa, side) * (1.0f - t) + surfaceAt(b, xb, side) * t;
      nv.level = levels[ka] * (1.0f - t) + levels[kb] * t;
      nv.void_ = isVoid;
    });
  }

  // Every span caps the ground under its footprint and a cell and a half round it, so that no
  // triangle with a corner there reaches over the road: the span's own surface carried on past
  // its ends (a triangle across a span's end then stays under that span), less a little. Over
  // bumps, whose slopes are short, their lower end's height is the cap instead.
  const float capReach = fr.cell * 1.5f;
  for (std::size_t k = 1; k < s.size(); ++k) {
    const TrackSection &a = s[k - 1], &b = s[k];
    const Across xa = across(a), xb = across(b);
    const bool isVoid = overVoid(layout, k);
    const bool level = b.surface == TriangleMesh::Surface::Bumps;
    const bool loop = !upright(a) || !upright(b);
    const float hw = std::max(xa.reach, xb.reach);
    visitSpan(fr, f.columns, f.rows, a, b, hw + capReach, [&](int i, int j, const SpanPoint& sp) {
      if (footprint2(sp, hw) > capReach * capReach) return;
      const float ca = capAt(a, xa, sp.side, fr.cell), cb = capAt(b, xb, sp.side, fr.cell);
      float low = level ? std::min(ca, cb) : ca + (cb - ca) * sp.t;
      if (loop) low = std::min(a.position.y, b.position.y) - std::max(a.halfWidth, b.halfWidth);
      float& c = cap[index(i, j)];
      c = std::min(c, low - (isVoid ? kRavineDepth * 0.5f : kUnderRoad));
    });
  }

  f.heights.resize(n);
  f.roadDistance.resize(n);
  for (int j = 0; j < f.rows; ++j)
    for (int i = 0; i < f.columns; ++i) {
      const std::size_t v = index(i, j);
      Nearest& nv = near[v];
      if (nv.distance != kFar) nv.distance = std::sqrt(nv.distance);
      const float x = fr.lo.x + i * fr.cell, z = fr.lo.y + j * fr.cell;
      const float d = nv.distance;
      // Hills grow away from the road, and the ground far out settles to the level's own.
      // Both settle within the road's reach, so the ground has no step where that ends.
      const float level =
          nv.distance == kFar
              ? fr.base
              : nv.level + (fr.base - nv.level) * glm::smoothstep(20.0f, kReach - 5.0f, d);
      const float wild = d == kFar ? 1.0f : glm::smoothstep(8.0f, kReach - 10.0f, d);
      const float natural = level + settings.hills * hillNoise(x, z, settings) * wild;
      float h = natural;
      if (d != kFar && nv.void_) {
        const float drop = kRavineDepth * (1.0f - glm::smoothstep(16.0f, 45.0f, d));
        h = std::min(natural, nv.edge - drop);
      } else if (d != kFar) {
        // Flat a cell and a half further out than the shoulder itself: a triangle with a
        // corner on the shoulder then lies flat across it.
        const float flat = kShoulder + 1.5f * fr.cell;
        const float bank = std::max(0.0f, d - flat) * kBankSlope;
        h = d <= flat ? nv.edge - kUnderRoad
                      : std::clamp(natural, nv.edge - kUnderRoad - bank, nv.edge + bank);
      }
      f.heights[v] = std::min(h, cap[v]);
      f.roadDistance[v] = d;
    }
  return f;
}

bool TerrainField::contains(float x, float z) const {
  return x >= frame.lo.x && x <= frame.hi.x && z >= frame.lo.y && z <= frame.hi.y;
}

float TerrainField::heightAt(float x, float z) const {
  if (columns < 2 || rows < 2) return frame.base;
  const float gx = std::clamp((x - frame.lo.x) / frame.cell, 0.0f, static_cast<float>(columns - 1));
  const float gz = std::clamp((z - frame.lo.y) / frame.cell, 0.0f, static_cast<float>(rows - 1));
  const int i = std::min(columns - 2, static_cast<int>(gx));
  const int j = std::min(rows - 2, static_cast<int>(gz));
  const float u = gx - static_cast<float>(i), v = gz - static_cast<float>(j);
  // The cell's two triangles meet on its (i + 1, j) - (i, j + 1) diagonal.
  if (u + v <= 1.0f)
    return height(i, j) + u * (height(i + 1, j) - height(i, j)) +
           v * (height(i, j + 1) - height(i, j));
  return height(i + 1, j + 1) + (1.0f - u) * (height(i, j + 1) - height(i + 1, j + 1)) +
         (1.0f - v) * (height(i + 1, j) - height(i + 1, j + 1));
}

bool TerrainField::clearOfRoad(float x, float z, float margin) const {
  if (!contains(x, z)) return true;
  const int i = std::min(columns - 2, static_cast<int>((x - frame.lo.x) / frame.cell));
  const int j = std::min(rows - 2, static_cast<int>((z - frame.lo.y) / frame.cell));
  // The road's distance changes by at most a metre per metre, so each corner gives a floor.
  float known = 0.0f;
  for (int dj = 0; dj < 2; ++dj)
    for (int di = 0; di < 2; ++di) {
      const float d = roadDistance[static_cast<std::size_t>(j + dj) * columns + (i + di)];
      const glm::vec3 c = vertex(i + di, j + dj);
      known = std::max(known, d - std::hypot(c.x - x, c.z - z));
    }
  return known >= margin;
}

}  // namespace platform
