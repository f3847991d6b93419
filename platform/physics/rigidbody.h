// SPDX-License-Identifier: MIT
// A body that physics moves (or that moves itself from its transform when kinematic).
//
// Fields are read by the physics service at every fixed step, so a behaviour simply writes them
// (`drag`, `isKinematic`, `constraints`). A body needs at least one collider on its own object;
// its object's transform is written by physics after each step, and a pose written by anyone
// else between steps teleports the body.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

struct PhysicsBody;
class Rigidbody;
PhysicsBody* bodyOf(Rigidbody&);

class Rigidbody : public Component {
 public:
  // Constraint flags, combined with |. World axes.
  enum Constraint : std::int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
  };

  float mass = 1.0f;          // kg
  float drag = 0.0f;          // linear drag: the velocity loses drag x dt of itself per second
  float angularDrag = 0.05f;  // the same for the spin
  bool isKinematic = false;   // moved by its transform, pushes dynamic bodies, ignores forces
  bool useGravity = true;
  std::int32_t constraints = None;
  glm::vec3 centerOfMass{0.0f};  // in the object's frame, before scale

  // World-space velocity in m/s (zero while the body is not in the physics world).
  glm::vec3 velocity() const;
  void setVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;  // rad/s
  void setAngularVelocity(const glm::vec3& w);
  // Whether the physics world holds this body now (false without a collider or a service).
  bool inWorld() const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsService;
  friend struct PhysicsServiceImpl;
  friend PhysicsBody* bodyOf(Rigidbody&);
  PhysicsBody* body_ = nullptr;  // owned by the service; cleared when it goes
};

}  // namespace platform
