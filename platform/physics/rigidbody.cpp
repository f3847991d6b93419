// SPDX-License-Identifier: MIT
// Rigid body and collider hooks into the physics service.
#include "platform/physics/rigidbody.h"

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"

namespace platform {

namespace {
void dirty(Component& c) {
  PhysicsService* p = c.world().services().physics;
  if (!p) return;
  p->markDirty(c.object());
  // Solid colliders below a rigid body are part of that body, and so is a rigid body's subtree.
  for (SceneObject* up = c.object().parent(); up; up = up->parent())
    if (up->getComponent<Rigidbody>()) {
      p->markDirty(*up);
      break;
    }
}
btRigidBody* live(const Rigidbody& rb) {
  PhysicsBody* b = bodyOf(const_cast<Rigidbody&>(rb));
  return b ? b->body.get() : nullptr;
}
}  // namespace

void Rigidbody::onEnable() { dirty(*this); }
void Rigidbody::onDisable() { dirty(*this); }
void Collider::onEnable() { dirty(*this); }
void Collider::onDisable() { dirty(*this); }

bool Rigidbody::inWorld() const { return live(*this) != nullptr; }

glm::vec3 Rigidbody::velocity() const {
  const btRigidBody* b = live(*this);
  return b ? toGlm(b->getLinearVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::setVelocity(const glm::vec3& v) {
  if (btRigidBody* b = live(*this)) {
    b->setLinearVelocity(toBt(v));
    b->activate(true);
  }
}

glm::vec3 Rigidbody::angularVelocity() const {
  const btRigidBody* b = live(*this);
  return b ? toGlm(b->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
  if (btRigidBody* b = live(*this)) {
    b->setAngularVelocity(toBt(w));
    b->activate(true);
  }
}

}  // namespace platform
