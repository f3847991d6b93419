// SPDX-License-Identifier: MIT
// Private to platform/physics (and the benchmarks that mirror it in bare Bullet): the rays the
// raycast vehicle's wheels cast, and the closest-hit test that skips one's own body.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstddef>

#include "platform/physics/bullet_bridge.h"

namespace platform {

// Wheel rays hit solid bodies only, never the car itself or a zone.
struct WheelRays : btVehicleRaycaster {
  btDynamicsWorld* world = nullptr;
  const btCollisionObject* self = nullptr;
  // The grip of what each ray met (1 for nothing), in the order cast since `cast` was last set
  // to 0: Bullet casts one ray per wheel in the wheels' order each step, and keeps no note of
  // what a wheel stands on. The list wraps, so a caster nobody resets never grows.
  static constexpr std::size_t kGrips = 8;
  std::array<float, kGrips> grips{1, 1, 1, 1, 1, 1, 1, 1};
  std::size_t cast = 0;

  struct Closest : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const btCollisionObject* self = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (proxy->m_clientObject == self) return false;
      return ClosestRayResultCallback::needsCollision(proxy);
    }
  };

  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    Closest hit(from, to);
    hit.self = self;
    hit.m_collisionFilterGroup = collision_group::Dynamic;
    hit.m_collisionFilterMask = collision_group::Solid;
    world->rayTest(from, to, hit);
    float& grip = grips[cast++ % kGrips];
    grip = 1.0f;
    if (!hit.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(hit.m_collisionObject);
    if (!body || !body->hasContactResponse()) return nullptr;
    if (const auto* b = static_cast<const PhysicsBody*>(body->getUserPointer())) grip = b->grip;
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
    result.m_distFraction = hit.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }
};

}  // namespace platform
