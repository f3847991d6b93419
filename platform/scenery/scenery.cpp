// SPDX-License-Identifier: MIT
// Lays the scenery out once, when the level's objects wake.
#include "platform/scenery/scenery.h"

#include "platform/engine/reflection.h"
#include "platform/scenery/dressing.h"
#include "platform/scenery/ground_palette.h"

namespace platform {

float Scenery::groundAt(float x, float z) const {
  if (const Terrain* t = terrain.get()) return t->heightAt(x, z);
  return object().transform().position().y;
}

bool Scenery::clearOfRoad(float x, float z) const {
  if (!corridor_ || !corridor_->clearOfRoad(x, z)) return false;
  const Terrain* t = terrain.get();
  // Nothing grows in the water, nor past the drawn ground's edge.
  return !t || (t->insideField(x, z) && t->heightAt(x, z) > t->waterHeight() + 0.3f);
}

void Scenery::onWake() {
  const Track* road = track.get();
  if (!road) return;
  corridor_ = std::make_unique<RoadCorridor>(road->path(), clearance, reach);
  std::vector<ScatterKind> list;
  for (const std::string& line : kinds) {
    ScatterKind k;
    std::string why;
    // The level expander has read every line already; one that does not read is left out.
    if (parseScatterKind(line, k, why)) list.push_back(std::move(k));
  }
  auto made = std::make_shared<InstancedSet>();
  ScatterSettings settings;
  settings.seed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
  settings.groundAt = [this](float x, float z) { return groundAt(x, z); };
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
