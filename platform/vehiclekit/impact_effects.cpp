// SPDX-License-Identifier: MIT
// Landing dust and hit sparks, judged once a fixed step from the car body's motion.
#include "platform/vehiclekit/impact_effects.h"

#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehiclekit/car_controller.h"

namespace platform {

namespace {
constexpr float kKmh = 3.6f;
constexpr float kMovingKmh = 20.0f;  // slower than this, nothing it meets throws sparks
constexpr float kLeastShare = 0.15f;

float shareOf(float value, float from, float full) {
  return std::clamp((value - from) / std::max(full - from, 0.01f), kLeastShare, 1.0f);
}
}  // namespace

void ImpactEffects::onFixedStep() {
  const CarController* car = object().getComponent<CarController>();
  Rigidbody* body = car ? car->rigidbody() : nullptr;
  if (!body || !car->hasVehicle()) return;
  const glm::vec3 v = body->velocity();
  const glm::vec3 p = transform().position();
  const float dt = static_cast<float>(world().time().fixedDeltaTime);
  // A car put back at a save point jumps and stops: that is no hit.
  const bool moved = seen_ && glm::length(p - lastPosition_) >
                                  (glm::length(lastVelocity_) + glm::length(v)) * dt + 0.5f;
  if (seen_ && !moved) {
    glm::vec3 lost = lastVelocity_ - v;
    lost.y = 0.0f;
    const glm::vec3 flatBefore{lastVelocity_.x, 0.0f, lastVelocity_.z};
    if (glm::length(flatBefore) * kKmh > kMovingKmh && glm::length(lost) * kKmh >= hitFrom)
      struck(lost);
  }
  const float fall = landing_.touchdown(car->wheelsOnGround() > 0, v.y);
  if (!moved && fall >= dustFrom) landed(fall);
  seen_ = true;
  lastVelocity_ = v;
  lastPosition_ = p;
}

void ImpactEffects::landed(float fall) {
  landingShare_ = shareOf(fall, dustFrom, fullDustAt);
  ++landings_;
  if (ParticleEmitter* dust = landingDust.get()) {
    dust->rate = dustCount * landingShare_ / std::max(dust->lifetime, 0.1f);
    dust->velocity = {0.0f, 1.0f + 5.0f * landingShare_, 0.0f};
    dust->emitting = true;
    dust->replay();
  }
}

void ImpactEffects::struck(glm::vec3 lost) {
  hitShare_ = shareOf(glm::length(lost) * kKmh, hitFrom, fullHitAt);
  ++hits_;
  ParticleEmitter* fx = sparks.get();
  if (!fx) return;
  // What stopped the car pushed it away from itself: it stands on the side the speed was lost
  // towards, about a half car's width out.
  const glm::vec3 towards = glm::normalize(lost);
  fx->transform().setPosition(transform().position() + towards * 1.1f +
                              glm::vec3(0.0f, 0.2f, 0.0f));
  fx->rate = sparkCount * hitShare_ / std::max(fx->lifetime, 0.1f);
  fx->velocity = {0.0f, 2.0f, -4.0f - 8.0f * hitShare_};
  fx->emitting = true;
  fx->replay();
}

STUNTDRIVE_REFLECT(ImpactEffects) {
  r.field("landingDust", &ImpactEffects::landingDust);
  r.field("sparks", &ImpactEffects::sparks);
  r.field("dustFrom", &ImpactEffects::dustFrom);
  r.field("fullDustAt", &ImpactEffects::fullDustAt);
  r.field("dustCount", &ImpactEffects::dustCount);
  r.field("hitFrom", &ImpactEffects::hitFrom);
  r.field("fullHitAt", &ImpactEffects::fullHitAt);
  r.field("sparkCount", &ImpactEffects::sparkCount);
}

}  // namespace platform
