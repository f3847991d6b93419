// SPDX-License-Identifier: MIT
// Collision shapes on an object. Solid colliders make the object's body (static without a
// Rigidbody, kinematic or dynamic with one); trigger colliders make a zone that reports
// "zone entered" instead of pushing. Solid colliders of an object below a rigid body, with none
// of its own, are part of that body, placed where they stand when the body is built.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/render/triangle_mesh.h"

namespace platform {

class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // in the object's frame, before scale
  float friction = 0.6f;
  float bounciness = 0.0f;
  // The share of a tyre's grip this surface gives a wheel that rolls on it (tarmac 1, grass
  // less); Bullet's own friction does not reach a raycast wheel.
  float grip = 1.0f;

 protected:
  void onEnable() override;
  void onDisable() override;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};  // full extents, metres before scale
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
};

// Heights on a square grid in an object's XZ plane, `cell` metres apart, (i, j) at
// (i * cell, j * cell) from the grid's corner and row by row (Z), X within a row. Each cell is two
// triangles split from its (i + 1, j) corner to its (i, j + 1) corner.
struct HeightGrid {
  int columns = 0, rows = 0;
  float cell = 1.0f;
  std::vector<float> heights;
  float lowest = 0.0f, highest = 0.0f;
};

// A shape of its own kind and size: box, ramp wedge, cylinder along Y, sphere (of diameter
// size.x), plane (a thin box in XZ), or a code-made triangle mesh as a static triangle-mesh
// shape, the same primitives a MeshRenderer draws. A scene file that gives it no shape or size
// gives it those of the MeshRenderer on the same object, so what is drawn is what collides; a
// unit box when there is none. Whoever makes a mesh by code (a Track) hands the collider the
// very triangles it hands the renderer. A height field (a level's ground) is made by code too:
// its grid's middle, halfway between its lowest and highest heights, stands at `center`.
class MeshCollider : public Collider {
 public:
  enum class Shape { Box, Ramp, Cylinder, Sphere, Plane, Triangles, Heights };
  Shape shape = Shape::Box;
  glm::vec3 size{1.0f};                           // metres before scale
  std::shared_ptr<const TriangleMesh> triangles;  // Shape::Triangles
  std::shared_ptr<const HeightGrid> heights;      // Shape::Heights
};

}  // namespace platform
