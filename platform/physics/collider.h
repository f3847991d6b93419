// SPDX-License-Identifier: MIT
// Collision shapes on an object. Solid colliders make the object's body (static without a
// Rigidbody, kinematic or dynamic with one); trigger colliders make a zone that reports
// "zone entered" instead of pushing. Solid colliders of an object below a rigid body, with none
// of its own, are part of that body, placed where they stand when the body is built.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // in the object's frame, before scale
  float friction = 0.6f;
  float bounciness = 0.0f;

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

// Takes its shape from the MeshRenderer on the same object (box, ramp wedge, cylinder, sphere,
// plane, or its triangle mesh as a static triangle-mesh shape), so what is drawn is what
// collides; a unit box when there is none.
class MeshCollider : public Collider {};

}  // namespace platform
