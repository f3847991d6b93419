// SPDX-License-Identifier: MIT
// Building a Terrain's mesh and collider when its object wakes, and its scene fields.
#include "platform/track/terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"
#include "platform/render/mesh_renderer.h"
#include "platform/track/terrain_mesh.h"
#include "platform/track/track.h"

namespace platform {

namespace {

// The part of the field between the corners a car can reach, as a collider's grid, and where
// the grid's middle stands in the field's frame.
std::shared_ptr<const HeightGrid> reachable(const TerrainField& f, glm::vec3& middle) {
  const TerrainFrame& fr = f.frame;
  // Floor here and ceil below widen the reach to whole cells, and the clamps leave at least one
  // cell each way. That needs two or more columns and rows; with none of the road laid out the
  // field still has 69 of each (340 m at 5 m cells, plus one).
  const int i0 = std::clamp(static_cast<int>(std::floor((fr.reachLo.x - fr.lo.x) / fr.cell)), 0,
                            f.columns - 2);
  const int j0 =
      std::clamp(static_cast<int>(std::floor((fr.reachLo.y - fr.lo.y) / fr.cell)), 0, f.rows - 2);
  const int i1 = std::clamp(static_cast<int>(std::ceil((fr.reachHi.x - fr.lo.x) / fr.cell)), i0 + 1,
                            f.columns - 1);
  const int j1 = std::clamp(static_cast<int>(std::ceil((fr.reachHi.y - fr.lo.y) / fr.cell)), j0 + 1,
                            f.rows - 1);
  auto g = std::make_shared<HeightGrid>();
  // Both end vertices count: i0 = 0 and i1 = 68 span 68 cells but 69 columns.
  g->columns = i1 - i0 + 1;
  g->rows = j1 - j0 + 1;
  g->cell = fr.cell;
  g->heights.reserve(static_cast<std::size_t>(g->columns) * g->rows);
  g->lowest = 1e30f, g->highest = -1e30f;
  // Z outside, X inside, the same row order as TerrainField::heights.
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const float h = f.height(i, j);
      g->heights.push_back(h);
      g->lowest = std::min(g->lowest, h), g->highest = std::max(g->highest, h);
    }
  const glm::vec3 a = f.vertex(i0, j0), b = f.vertex(i1, j1);
  // Vertically this is halfway between the extremes, not the mean height: heights from -4 to 10
  // give 3.
  middle = {(a.x + b.x) * 0.5f, (g->lowest + g->highest) * 0.5f, (a.z + b.z) * 0.5f};
  return g;
}

}  // namespace

TerrainSettings Terrain::settings() const {
  TerrainSettings s;
  // A negative seed wraps round, so -1 becomes 4294967295 and is still repeatable.
  s.seed = static_cast<std::uint32_t>(seed);
  // The ranges a level file is held to; a hand-written scene is held to them too.
  s.hills = std::isfinite(hills) ? std::clamp(hills, 0.0f, 80.0f) : s.hills;
  s.roughness = std::isfinite(roughness) ? std::clamp(roughness, 0.0f, 1.0f) : s.roughness;
  s.water = std::isfinite(water) ? std::clamp(water, -100.0f, 0.0f) : s.water;
  return s;
}

const Track* Terrain::track() const {
  const SceneObject* p = object().parent();
  return p ? p->getComponent<Track>() : nullptr;
}

void Terrain::build() const {
  // Laid out once and kept, so later changes to the seed, hills or road do not reach the field.
  if (field_) return;
  const Track* t = track();
  // Without a Track on the parent, an empty layout gives plain hills about the origin, with no
  // road shaping them.
  field_ = std::make_shared<const TerrainField>(
      makeTerrainField(t ? t->layout() : TrackLayout{}, settings()));
}

const TerrainField& Terrain::field() const {
  build();
  return *field_;
}

float Terrain::heightAt(float x, float z) const {
  // Only the position is taken off, not rotation or scale: with the object at x = 100, y = 2,
  // world x = 130 reads the field at 30 and adds 2.
  const glm::vec3 o = transform().position();
  return field().heightAt(x - o.x, z - o.z) + o.y;
}

bool Terrain::clearOfRoad(float x, float z, float margin) const {
  const glm::vec3 o = transform().position();
  return field().clearOfRoad(x - o.x, z - o.z, margin);
}

bool Terrain::insideField(float x, float z) const {
  const glm::vec3 o = transform().position();
  const TerrainFrame& f = field().frame;
  // The frame's corners are 2D, so their y is compared with Z.
  return x - o.x >= f.lo.x && x - o.x <= f.hi.x && z - o.z >= f.lo.y && z - o.z <= f.hi.y;
}

float Terrain::waterHeight() const { return field().frame.waterLevel + transform().position().y; }

void Terrain::onWake() {
  // Must come first: field_ is used directly below, and a query may or may not have built it
  // already.
  build();
  if (auto* r = object().getComponent<MeshRenderer>()) {
    r->shape = MeshRenderer::Shape::Triangles;
    r->triangles = std::make_shared<const TriangleMesh>(terrainMesh(*field_, settings(),
                    {glm::vec3(grass), glm::vec3(rock), glm::vec3(sand), glm::vec3(snow)}));
    r->size = glm::vec3(1.0f);
  }
  if (auto* c = object().getComponent<MeshCollider>()) {
    c->shape = MeshCollider::Shape::Heights;
    // Also writes the collider's center, through the reference.
    c->heights = reachable(*field_, c->center);
    c->size = glm::vec3(1.0f);
  }
  // Comes after the collider's shape, heights and center are set; a world without physics skips
  // it.
  if (PhysicsService* physics = world().services().physics) physics->markDirty(object());
}

STUNTDRIVE_REFLECT(Terrain) {
  // These bind the raw values; limits apply only in settings(), so hills of 200 stays 200 here but
  // builds as 80.
  r.field("seed", &Terrain::seed);
  r.field("hills", &Terrain::hills);
  r.field("roughness", &Terrain::roughness);
  r.field("water", &Terrain::water);
  r.field("grass", &Terrain::grass);
  r.field("rock", &Terrain::rock);
  r.field("sand", &Terrain::sand);
  r.field("snow", &Terrain::snow);
}

}  // namespace platform
