// SPDX-License-Identifier: MIT
// The raycast vehicle on Bullet's: its wheels' rays, the speed probe, and letting go of a body
// that leaves the world.
#include "platform/physics/raycast_vehicle.h"

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_rays.h"

namespace platform {

namespace {

// Reads the chassis velocity after the step has moved it but before the wheels push it (see
// RaycastVehicle::velocity): an action added before the vehicle runs before it.
struct SpeedProbe : btActionInterface {
  btRigidBody* body = nullptr;
  btVector3 velocity{0, 0, 0};
  bool seen = false;
  void updateAction(btCollisionWorld*, btScalar) override {
    velocity = body->getLinearVelocity();
    seen = true;
  }
  void debugDraw(btIDebugDraw*) override {}
};

// Bullet's vehicle with each wheel's friction scaled by the grip of the surface under it for the
// one step: grass holds less than tarmac.
struct SurfaceVehicle : btRaycastVehicle {
  SurfaceVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, WheelRays* rays)
      : btRaycastVehicle(tuning, chassis, rays), rays(rays) {}
  void updateVehicle(btScalar step) override {
    rays->cast = 0;
    btRaycastVehicle::updateVehicle(step);
  }
  void updateFriction(btScalar step) override {
    kept.resize(static_cast<std::size_t>(getNumWheels()));
    for (std::size_t i = 0; i < kept.size(); ++i) {
      btWheelInfo& w = getWheelInfo(static_cast<int>(i));
      kept[i] = w.m_frictionSlip;
      w.m_frictionSlip *= grip(static_cast<int>(i));
    }
    btRaycastVehicle::updateFriction(step);
    for (std::size_t i = 0; i < kept.size(); ++i)
      getWheelInfo(static_cast<int>(i)).m_frictionSlip = kept[i];
  }
  // What the last step's ray for wheel i met (1 in the air, or before any step).
  float grip(int i) const {
    const auto k = static_cast<std::size_t>(i);
    return getWheelInfo(i).m_raycastInfo.m_isInContact && k < rays->cast && k < WheelRays::kGrips
               ? rays->grips[k]
               : 1.0f;
  }
  WheelRays* rays;
  std::vector<btScalar> kept;
};

PhysicsBody* rideable(Rigidbody& rb) {
  PhysicsBody* b = bodyOf(rb);
  return b && b->body && b->kind == PhysicsBody::Kind::Dynamic ? b : nullptr;
}

}  // namespace

struct RaycastVehicle::Impl : BodyAttachment {
  PhysicsBody* body = nullptr;
  std::uint64_t serial = 0;
  btDiscreteDynamicsWorld* world = nullptr;
  WheelRays rays;
  SpeedProbe probe;
  std::unique_ptr<SurfaceVehicle> vehicle;

  void bodyRemoved() override {
    if (vehicle) {
      world->removeAction(vehicle.get());
      world->removeAction(&probe);
    }
    vehicle.reset();
    body = nullptr;
  }
  ~Impl() override {
    if (body) detach(*body, *this);
    bodyRemoved();
  }
};

RaycastVehicle::RaycastVehicle(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RaycastVehicle::~RaycastVehicle() = default;

bool RaycastVehicle::canRide(Rigidbody& rb) { return rideable(rb) != nullptr; }

std::unique_ptr<RaycastVehicle> RaycastVehicle::build(Rigidbody& rb, const Tuning& t,
                                                      const std::vector<Wheel>& wheels) {
  PhysicsBody* b = rideable(rb);
  if (!b) return nullptr;
  auto v = std::make_unique<Impl>();
  v->body = b;
  v->serial = b->serial;
  v->world = &rb.object().world().services().physics->impl().world;
  v->rays.world = v->world;
  v->rays.self = b->body.get();
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = t.suspensionStiffness;
  tuning.m_suspensionDamping = t.suspensionDamping;
  tuning.m_suspensionCompression = t.suspensionCompression;
  tuning.m_frictionSlip = t.frictionSlip;
  tuning.m_maxSuspensionTravelCm = t.maxSuspensionTravelCm;
  tuning.m_maxSuspensionForce = t.maxSuspensionForce;
  v->vehicle = std::make_unique<SurfaceVehicle>(tuning, b->body.get(), &v->rays);
  v->vehicle->setCoordinateSystem(0, 1, 2);
  b->body->setActivationState(DISABLE_DEACTIVATION);
  const btVector3 down(0, -1, 0), axle(-1, 0, 0);
  for (const Wheel& wheel : wheels) {
    btWheelInfo& w = v->vehicle->addWheel(toBt(wheel.at - b->com), down, axle, wheel.restLength,
                                          wheel.radius, tuning, wheel.front);
    w.m_rollInfluence = wheel.rollInfluence;
  }
  v->probe.body = b->body.get();
  v->world->addAction(&v->probe);  // before the vehicle, so it reads before the wheels push
  v->world->addAction(v->vehicle.get());
  attach(*b, *v);
  return std::unique_ptr<RaycastVehicle>(new RaycastVehicle(std::move(v)));
}

bool RaycastVehicle::alive() const { return impl_->vehicle != nullptr; }

bool RaycastVehicle::rides(Rigidbody& rb) const {
  const PhysicsBody* b = rideable(rb);
  return alive() && b && impl_->body == b && impl_->serial == b->serial;
}

glm::vec3 RaycastVehicle::velocity() const {
  const Impl& v = *impl_;
  return toGlm(v.probe.seen ? v.probe.velocity : v.body->body->getLinearVelocity());
}

glm::vec3 RaycastVehicle::gravity() const { return toGlm(impl_->world->getGravity()); }

int RaycastVehicle::wheelCount() const { return impl_->vehicle->getNumWheels(); }

bool RaycastVehicle::inContact(int i) const {
  return impl_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

float RaycastVehicle::skid(int i) const { return impl_->vehicle->getWheelInfo(i).m_skidInfo; }

float RaycastVehicle::grip(int i) const { return impl_->vehicle->grip(i); }

void RaycastVehicle::setEngineForce(int i, float force) {
  impl_->vehicle->applyEngineForce(force, i);
}

void RaycastVehicle::setBrake(int i, float impulse) { impl_->vehicle->setBrake(impulse, i); }

void RaycastVehicle::setSteering(int i, float radians) {
  impl_->vehicle->setSteeringValue(radians, i);
}

RaycastVehicle::Pose RaycastVehicle::wheelPose(int i) {
  btRaycastVehicle& v = *impl_->vehicle;
  // Bullet's transform update also clears the wheel's contact flag; keep what the step found.
  const btWheelInfo::RaycastInfo found = v.getWheelInfo(i).m_raycastInfo;
  v.updateWheelTransform(i, false);
  v.getWheelInfo(i).m_raycastInfo = found;
  const btTransform& t = v.getWheelTransformWS(i);
  return {toGlm(t.getOrigin()), toGlm(t.getRotation())};
}

}  // namespace platform
