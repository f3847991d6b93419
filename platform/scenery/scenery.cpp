// SPDX-License-Identifier: MIT
// Lays the scenery out once, when the level's objects wake.
#include "platform/scenery/scenery.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflection.h"
#include "platform/physics/collider.h"
#include "platform/scenery/dressing.h"
#include "platform/scenery/ground_palette.h"

namespace platform {

// Answers where scenery may stand and, on waking, builds the level's instances into one set.
// onWake() prepares the corridor and the catch boxes first, because the scatter's callback to
// standsOn() reads the boxes. The scattered kinds and then the roadside dressing go into the same
// set, both taking heights from groundAt(), and the set is handed over once finished.
float Scenery::groundAt(float x, float z) const {
  if (const Terrain* t = terrain.get()) return t->heightAt(x, z);
  return object().transform().position().y;
}

bool Scenery::clearOfRoad(float x, float z) const {
  return corridor_ && corridor_->clearOfRoad(x, z);
}

bool Scenery::standsOn(float x, float z, float radius) const {
  const Terrain* t = terrain.get();
  if (t && (!t->insideField(x, z) || t->heightAt(x, z) < t->waterHeight() + 0.3f)) return false;
  // The tallest scenery is under this; a catch zone anywhere from its foot up to here is met.
  constexpr float kTallest = 16.0f;
  const float foot = groundAt(x, z);
  for (const CatchBox& b : catches_) {
    // Foot and top are taken into the box's own frame, where a turned box is a plain one about the
    // origin.
    const glm::vec3 lo(b.toLocal * glm::vec4(x, foot, z, 1.0f));
    const glm::vec3 hi(b.toLocal * glm::vec4(x, foot + kTallest, z, 1.0f));
    // Distance outside the box along x, 0 within it: half 10 and lo.x 13 give 3.
    const float dx = std::max(std::abs(lo.x) - b.half.x, 0.0f);
    const float dz = std::max(std::abs(lo.z) - b.half.z, 0.0f);
    if (dx * dx + dz * dz >= radius * radius) continue;
    // The ends are sorted because a tilted box may swap them in its frame.
    if (std::min(lo.y, hi.y) < b.half.y && std::max(lo.y, hi.y) > -b.half.y) return false;
  }
  return true;
}

void Scenery::onWake() {
  const Track* road = track.get();
  // Without a road nothing is laid out, and corridor_ stays as it was.
  if (!road) return;
  corridor_ = std::make_unique<RoadCorridor>(road->path(), clearance, reach);
  catches_.clear();
  if (const SceneObject* level = object().parent())
    if (const SceneObject* zones = level->findChild("CatchZones"))
      for (std::size_t i = 0; i < zones->childCount(); ++i) {
        const SceneObject& z = *zones->child(i);
        if (const auto* box = z.getComponent<BoxCollider>())
          catches_.push_back({glm::inverse(z.transform().worldMatrix()), box->size * 0.5f});
      }
  std::vector<ScatterKind> list;
  for (const std::string& line : kinds) {
    ScatterKind k;
    std::string why;
    // The level expander has read every line already; one that does not read is left out.
    if (parseScatterKind(line, k, why)) list.push_back(std::move(k));
  }
  auto made = std::make_shared<InstancedSet>();
  ScatterSettings settings;
  // Through 32 bits first, so a seed of -1 becomes 4294967295 and is not sign-extended to 64 bits.
  settings.seed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
  settings.groundAt = [this](float x, float z) { return groundAt(x, z); };
  settings.standsOn = [this](float x, float z, float r) { return standsOn(x, z, r); };
  scatter(list, *corridor_, settings, *made);
  std::vector<DressingKind> beside;
  for (const std::string& line : dressing) {
    DressingKind k;
    std::string why;
    if (parseDressingKind(line, k, why)) beside.push_back(std::move(k));
  }
  dress(beside, road->path(), settings.groundAt, *made);
  made->finish();
  set = std::move(made);
}

STUNTDRIVE_REFLECT(Scenery) {
  r.field("track", &Scenery::track).required();
  r.field("terrain", &Scenery::terrain);
  r.field("seed", &Scenery::seed);
  r.field("clearance", &Scenery::clearance);
  r.field("reach", &Scenery::reach);
  r.field("kinds", &Scenery::kinds);
  r.field("dressing", &Scenery::dressing);
}

}  // namespace platform

namespace platform {

STUNTDRIVE_REFLECT(GroundPalette) {
  r.field("grass", &GroundPalette::grass);
  r.field("rock", &GroundPalette::rock);
  r.field("sand", &GroundPalette::sand);
  r.field("snow", &GroundPalette::snow);
}

}  // namespace platform
