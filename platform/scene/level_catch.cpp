// SPDX-License-Identifier: MIT
// Catch zones, the world floor and the ground, laid from the road's cross-sections.
#include "platform/scene/level_catch.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/level_json.h"

namespace platform {

using json = nlohmann::json;

namespace {

constexpr float kCatchBelow = 2.5f;    // catch zones start this far under the road
constexpr float kCatchBeside = 14.0f;  // and reach this far past its edges
// Over a bridge's or a jump's ravine they reach across its floor.
constexpr float kCatchBesideVoid = 30.0f;
constexpr double kVoidEdge = 10.0;  // metres of road either side of one that still get zones
constexpr float kCatchDepth = 10.0f;
constexpr float kCatchSpan = 12.0f;  // metres of road per catch zone
// Where the road runs straight and level a zone may reach this far: every zone is a body in the
// physics world's broadphase, and the catch zones are most of a level's bodies.
constexpr float kCatchLongSpan = 48.0f;
constexpr float kFloorBelow = 40.0f;  // the world floor, under the lowest road

// Whether the section `to` may share a catch zone with `from`.
bool within(const TrackSection& from, const TrackSection& to) {
  const double run = to.distance - from.distance;
  if (run < kCatchSpan) return true;
  const bool straight = glm::dot(from.forward, to.forward) > 0.9994f &&  // about 2 degrees
                        std::abs(to.position.y - from.position.y) < 0.5f &&
                        std::abs(to.halfWidth - from.halfWidth) < 0.01f;
  return straight && run < kCatchLongSpan;
}

float lowest(const TrackLayout& layout) {
  float y = 1e9f;
  for (const TrackSection& s : layout.sections) y = std::min(y, s.position.y);
  return y;
}

void bounds(const TrackLayout& layout, glm::vec3& lo, glm::vec3& hi) {
  lo = glm::vec3(1e9f), hi = glm::vec3(-1e9f);
  for (const TrackSection& s : layout.sections)
    lo = glm::min(lo, s.position), hi = glm::max(hi, s.position);
}

}  // namespace

// A car that leaves the road over a void (a jump's gap, a bridge) costs a life rather than
// falling for ever; beside the rest of the road the ground is there to drive on. Upside-down
// road (a loop's top) gets none: its zone would stand in the road below; a loop's footprint gets
// one of its own.
json catchZones(const TrackLayout& layout, const std::vector<TrackPiece>& pieces,
                const glm::vec3& origin, const std::string& tag) {
  json out = json::array();
  const auto& s = layout.sections;
  auto kindAt = [&](std::size_t k) { return pieces[static_cast<std::size_t>(s[k].piece)].kind; };
  auto add = [&](const glm::vec3& centre, const glm::vec3& forward, const glm::vec3& size) {
    glm::vec3 f(forward.x, 0.0f, forward.z);
    f = glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec3(0, 0, 1);
    const glm::vec3 r = glm::normalize(glm::cross(glm::vec3(0, 1, 0), f));
    json o = jsonObject("Catch" + std::to_string(out.size() + 1), json::array({triggerBox(size)}));
    o["tag"] = tag;
    out.push_back(posed(std::move(o), centre + origin, r, {0, 1, 0}, f));
  };
  // The ground falls away a few metres either side of a gap or a bridge too (its ravine's edge).
  std::vector<bool> nearVoid(s.size(), false);
  for (std::size_t k = 1; k < s.size(); ++k) {
    if (!overVoid(layout, k)) continue;
    for (std::size_t m = k; m > 0 && s[k].distance - s[m].distance < kVoidEdge; --m)
      nearVoid[m] = true;
    for (std::size_t m = k; m < s.size() && s[m].distance - s[k].distance < kVoidEdge; ++m)
      nearVoid[m] = true;
  }
  std::size_t i = 0;
  while (i + 1 < s.size()) {
    if (kindAt(i + 1) == PieceKind::Loop) {
      const std::size_t first = i;
      while (i + 1 < s.size() && kindAt(i + 1) == PieceKind::Loop) ++i;
      // The loop's footprint in its own frame (ahead, across), from its lowest point down.
      const glm::vec3 f = s[first].forward, r = glm::normalize(glm::cross(glm::vec3(0, 1, 0), f));
      const glm::vec3 o = s[first].position;
      float aheadLo = 0, aheadHi = 0, acrossLo = 0, acrossHi = 0, low = o.y;
      for (std::size_t k = first; k <= i; ++k) {
        const glm::vec3 d = s[k].position - o;
        aheadLo = std::min(aheadLo, glm::dot(d, f)), aheadHi = std::max(aheadHi, glm::dot(d, f));
        acrossLo = std::min(acrossLo, glm::dot(d, r)),
        acrossHi = std::max(acrossHi, glm::dot(d, r));
        low = std::min(low, s[k].position.y);
      }
      const float margin = s[first].halfWidth + kCatchBeside;
      const glm::vec3 mid =
          o + f * ((aheadLo + aheadHi) * 0.5f) + r * ((acrossLo + acrossHi) * 0.5f);
      add({mid.x, low - kCatchBelow - kCatchDepth * 0.5f, mid.z}, f,
          {acrossHi - acrossLo + 2 * margin, kCatchDepth, aheadHi - aheadLo + 6.0f});
      continue;
    }
    const std::size_t first = i;
    float low = 1e9f, hw = 0.0f;
    bool overNothing = false;
    do {
      const TrackSection& x = s[i];
      overNothing = overNothing || nearVoid[i + 1];
      const glm::vec3 r = glm::normalize(glm::cross(x.up, x.forward));
      const float rise = x.wallBank > 0.0f ? 0.0f : std::abs(r.y) * x.halfWidth;
      low = std::min(low, x.position.y - rise);
      hw = std::max(hw, x.halfWidth);
      ++i;
    } while (i + 1 < s.size() && within(s[first], s[i]) && kindAt(i + 1) != PieceKind::Loop);
    low = std::min(low, s[i].position.y);
    if (!overNothing) continue;
    const glm::vec3 a = s[first].position, b = s[i].position;
    glm::vec3 f(b.x - a.x, 0.0f, b.z - a.z);
    const float len = glm::length(f);
    if (len < 1e-3f) f = s[first].forward;
    const glm::vec3 mid = (a + b) * 0.5f;
    add({mid.x, low - kCatchBelow - kCatchDepth * 0.5f, mid.z}, f,
        {2 * (hw + kCatchBesideVoid), kCatchDepth, len + 3.0f});
  }
  return out;
}

json worldFloor(const TrackLayout& layout, const glm::vec3& origin, const std::string& tag) {
  glm::vec3 lo, hi;
  bounds(layout, lo, hi);
  const glm::vec3 m = (lo + hi) * 0.5f + origin;
  const float size = std::max(hi.x - lo.x, hi.z - lo.z) + 2.0f * kFloorMargin;
  json o = jsonObject("WorldFloor", json::array({triggerBox({size, 10.0f, size})}));
  o["tag"] = tag;
  o["position"] = jsonVec({m.x, lowest(layout) - kFloorBelow, m.z});
  return o;
}

json terrainCatch(const TerrainFrame& fr, const glm::vec3& origin, const std::string& tag) {
  json out = json::array();
  auto add = [&](const std::string& name, const glm::vec2& centre, float y, const glm::vec3& size) {
    json o = jsonObject(name, json::array({triggerBox(size)}));
    o["tag"] = tag;
    o["position"] = jsonVec(glm::vec3(centre.x, y, centre.y) + origin);
    out.push_back(std::move(o));
  };
  const glm::vec2 lo = fr.reachLo, hi = fr.reachHi, mid = (lo + hi) * 0.5f, span = hi - lo;
  // Under the water: a car that drives or falls in.
  add("Water", mid, fr.waterLevel - kWaterCatchBelow - kEdgeCatchTall * 0.05f,
      {span.x, kEdgeCatchTall * 0.1f, span.y});
  // Round the ground a car can reach: past it there is nothing to stand on.
  const float y = fr.base, t = kEdgeCatchThick;
  add("EdgeWest", {lo.x - t * 0.5f, mid.y}, y, {t, kEdgeCatchTall, span.y + 2 * t});
  add("EdgeEast", {hi.x + t * 0.5f, mid.y}, y, {t, kEdgeCatchTall, span.y + 2 * t});
  add("EdgeSouth", {mid.x, lo.y - t * 0.5f}, y, {span.x, kEdgeCatchTall, t});
  add("EdgeNorth", {mid.x, hi.y + t * 0.5f}, y, {span.x, kEdgeCatchTall, t});
  return out;
}

}  // namespace platform
