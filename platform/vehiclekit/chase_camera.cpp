// Chase camera placement and its speed-driven field of view.
#include "platform/vehiclekit/chase_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"

namespace platform {

namespace {
constexpr float kFinishOrbit = 140.0f;
}

float ChaseCamera::fieldOfView() const {
  const CarController* car = playerCar.get();
  const float s = car ? std::abs(car->speed) : 0.0f;
  const float t = std::clamp(s / std::max(fullFovSpeed, 1.0f), 0.0f, 1.0f);
  return minFov + (maxFov - minFov) * t;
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
  const float yaw = std::atan2(ahead.x, ahead.z) + glm::radians(orbit);
  const glm::vec3 behind(-std::sin(yaw) * distance, height, -std::cos(yaw) * distance);
  const glm::vec3 at = target.position();
  const glm::vec3 wanted = at + behind;
  const float dt = static_cast<float>(world().time().deltaTime);
  Transform& me = transform();
  if (!placed_) {
    me.setPosition(wanted);
    placed_ = true;
  } else {
    const float k = 1.0f - std::exp(-followRate * dt);
    const glm::vec3 from = me.position();
    me.setPosition(from + (wanted - from) * k);
  }
  me.lookAt(at + glm::vec3(0.0f, lookHeight, 0.0f));
  if (Camera* cam = object().getComponent<Camera>()) cam->fieldOfView = fieldOfView();
}

STUNTDRIVE_REFLECT(ChaseCamera) {
  r.field("playerCar", &ChaseCamera::playerCar);
  r.field("minFov", &ChaseCamera::minFov);
  r.field("maxFov", &ChaseCamera::maxFov);
  r.field("fullFovSpeed", &ChaseCamera::fullFovSpeed);
  r.field("distance", &ChaseCamera::distance);
  r.field("height", &ChaseCamera::height);
  r.field("lookHeight", &ChaseCamera::lookHeight);
  r.field("followRate", &ChaseCamera::followRate);
  r.field("finishView", &ChaseCamera::finishView);
  r.field("orbit", &ChaseCamera::orbit);
}

}  // namespace platform
