// SPDX-License-Identifier: MIT
// Chase camera placement and its speed-driven field of view.
#include "platform/vehiclekit/chase_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/physics/collision_groups.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/vehiclekit/impact_effects.h"

namespace platform {

namespace {
constexpr float kFinishOrbit = 140.0f;
constexpr float kClearance = 0.4f;  // metres kept between the camera and what it looks past

// The place on the line from the eye to the camera where nothing solid and still (the road, a
// loop's far side, a wall's lip) stands in front of the car: the camera itself when the line is
// clear. Moving obstacles are left out, so a passing windmill does not jerk the view.
glm::vec3 inFrontOfTheRoad(World& world, CarController& car, const glm::vec3& eye,
                           const glm::vec3& camera) {
  const PhysicsService* physics = world.services().physics;
  const Rigidbody* rb = car.object().getComponent<Rigidbody>();
  if (!physics || !rb) return camera;
  const std::optional<RayHit> hit = physics->rayCast(eye, camera, collision_group::Static, rb);
  if (!hit) return camera;
  const float length = glm::length(camera - eye);
  if (length <= 0.0f) return camera;
  const float t = std::max(0.0f, hit->fraction * length - kClearance) / length;
  return eye + (camera - eye) * t;
}
}  // namespace

float ChaseCamera::fieldOfView() const {
  const CarController* car = playerCar.get();
  const float s = car ? std::abs(car->speed) : 0.0f;
  const float t = std::clamp(s / std::max(fullFovSpeed, 1.0f), 0.0f, 1.0f);
  return minFov + (maxFov - minFov) * t;
}

void ChaseCamera::followLandings(const CarController& car, float dt) {
  // A critically damped spring struck once: deepest (the landing's depth) after 1/kRate
  // seconds, back within about half a second, never past the rest height.
  constexpr float kRate = 12.0f;
  if (const auto* fx = car.object().getComponent<ImpactEffects>()) {
    if (landingsSeen_ >= 0 && fx->landings() != landingsSeen_) {
      dipDepth_ = landingDip * fx->landingShare();
      sinceLanding_ = 0.0f;
    }
    landingsSeen_ = fx->landings();
  }
  if (dipDepth_ <= 0.0f) return;
  sinceLanding_ += dt;
  const float x = kRate * sinceLanding_;
  dip_ = -dipDepth_ * x * std::exp(1.0f - x);
  if (x > 12.0f) dipDepth_ = 0.0f, dip_ = 0.0f;
}

void ChaseCamera::onLateUpdate() {
  CarController* car = playerCar.get();
  if (!car) return;
  const CarController::Direction d = car->direction();
  if (seenDirection_ && d != lastDirection_) orbit = finishView ? kFinishOrbit : 0.0f;
  seenDirection_ = true;
  lastDirection_ = d;

  const Transform& target = car->transform();
  const glm::vec3 ahead = target.forward();
  const glm::vec3 carUp = target.up();
  const float yaw = std::atan2(ahead.x, ahead.z) + glm::radians(orbit);
  const glm::vec3 flat(-std::sin(yaw) * distance, height, -std::cos(yaw) * distance);
  // In a loop, on a steep wall or upside down, behind on the ground plane and above in the world
  // is outside the track, and the road hides the car: there the camera rides in the car's own
  // frame. The blend runs over the banks a car meets on ordinary curves, so there is no jump.
  const float own = 1.0f - glm::smoothstep(0.3f, 0.8f, carUp.y);
  glm::vec3 behind = flat, up(0.0f, 1.0f, 0.0f);
  if (own > 0.0f) {
    const glm::vec3 turned = glm::angleAxis(glm::radians(orbit), carUp) * ahead;
    behind = glm::mix(flat, -turned * distance + carUp * height, own);
    up = glm::normalize(glm::mix(up, carUp, own));
  }
  const float dt = static_cast<float>(world().time().deltaTime);
  followLandings(*car, dt);
  const glm::vec3 at = target.position() + up * dip_;
  const glm::vec3 wanted = at + behind;
  Transform& me = transform();
  if (!placed_) {
    me.setPosition(wanted);
    placed_ = true;
  } else {
    const float k = 1.0f - std::exp(-followRate * dt);
    const glm::vec3 from = me.position();
    me.setPosition(from + (wanted - from) * k);
  }
  const glm::vec3 eye = at + up * lookHeight;
  me.setPosition(inFrontOfTheRoad(world(), *car, eye, me.position()));
  // Only the aim trembles, so the follow above never carries the shake on.
  const float t = static_cast<float>(world().time().time);
  const float rough = car->roughGround() * std::clamp(std::abs(car->speed) / 60.0f, 0.0f, 1.0f);
  const glm::vec3 tremble(std::sin(t * 37.0f) + 0.5f * std::sin(t * 71.0f),
                          std::sin(t * 53.0f + 1.3f) + 0.5f * std::sin(t * 97.0f), 0.0f);
  shake_ = roughShake * rough;
  me.lookAt(eye + tremble * (shake_ / 1.5f), up);
  if (Camera* cam = object().getComponent<Camera>()) cam->fieldOfView = fieldOfView();
}

STUNTDRIVE_REFLECT(ChaseCamera) {
  r.field("playerCar", &ChaseCamera::playerCar);
  r.field("minFov", &ChaseCamera::minFov);
  r.field("maxFov", &ChaseCamera::maxFov);
  r.field("fullFovSpeed", &ChaseCamera::fullFovSpeed);
  r.field("landingDip", &ChaseCamera::landingDip);
  r.field("roughShake", &ChaseCamera::roughShake);
  r.field("distance", &ChaseCamera::distance);
  r.field("height", &ChaseCamera::height);
  r.field("lookHeight", &ChaseCamera::lookHeight);
  r.field("followRate", &ChaseCamera::followRate);
  r.field("finishView", &ChaseCamera::finishView);
  r.field("orbit", &ChaseCamera::orbit);
}

}  // namespace platform
