// SPDX-License-Identifier: MIT
// The Terrain component: the ground around a level's road, on a child of the object that
// carries the Track. When its object first wakes it lays out the height field from the road and
// its own numbers, gives the MeshRenderer on its object the ground's mesh and the MeshCollider
// the part of it a car can reach, with the collider's own (lower) grip.
//
// Scenery asks it where the ground is: heightAt and clearOfRoad take world X and Z.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "platform/engine/component.h"
#include "platform/track/terrain_field.h"

namespace platform {

class Track;

class Terrain : public Component {
 public:
  std::int32_t seed = 1;
  float hills = 12.0f;
  float roughness = 0.5f;
  float water = -3.0f;
  // The ground's paint by what it is made of (a theme's palette; alpha unused).
  glm::vec4 grass{0.30f, 0.48f, 0.20f, 1.0f};
  glm::vec4 rock{0.43f, 0.40f, 0.36f, 1.0f};
  glm::vec4 sand{0.74f, 0.67f, 0.48f, 1.0f};
  glm::vec4 snow{0.92f, 0.93f, 0.96f, 1.0f};

  // The ground's world height at world (x, z); the field's edge height past its edge.
  float heightAt(float x, float z) const;
  // Whether world (x, z) lies at least `margin` metres from the road's edges.
  bool clearOfRoad(float x, float z, float margin) const;
  // Whether world (x, z) lies on the drawn field, and the world height of its water.
  bool insideField(float x, float z) const;
  float waterHeight() const;
  // The field in the Track's own frame (laid out on first use).
  const TerrainField& field() const;
  TerrainSettings settings() const;

 protected:
  void onWake() override;

 private:
  const Track* track() const;
  void build() const;
  mutable std::shared_ptr<const TerrainField> field_;
};

}  // namespace platform
