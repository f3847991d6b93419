// SPDX-License-Identifier: MIT
// Turning the car's state into the levels and values of its voices, once a frame.
#include "platform/vehiclekit/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/vehiclekit/car_voices.h"

namespace platform {

namespace {

// Who keeps sounding when the mixer runs out of voices.
constexpr int kEnginePriority = 75;
constexpr int kThumpPriority = 65;
constexpr int kWhooshPriority = 60;
constexpr int kSquealPriority = 55;
constexpr int kWindPriority = 30;
// Seconds a slide's squeal takes to come in and to die away.
constexpr float kSlideAttack = 0.08f;
constexpr float kSlideRelease = 0.25f;
// Seconds the nitro's rush takes to come in and to die away.
constexpr float kBoostAttack = 0.2f;
constexpr float kBoostRelease = 0.5f;
// How quickly a settled engine falls back to idle (the time constant).
constexpr float kSettleSeconds = 0.2f;

float ramp(float x, float from, float to) {
  return std::clamp((x - from) / (to - from), 0.0f, 1.0f);
}

}  // namespace

EngineSound::EngineSound()
    : engine_(std::make_shared<EngineVoice>()),
      whoosh_(std::make_shared<WhooshVoice>()),
      squeal_(std::make_shared<SquealVoice>()),
      windVoice_(std::make_shared<WindVoice>()),
      thump_(std::make_shared<ThumpVoice>()) {}

EngineSound::~EngineSound() = default;

CarController* EngineSound::car() const { return object().getComponent<CarController>(); }

void EngineSound::onStart() {
  if (const CarController* c = car()) baseTorque_ = c->engineTorque;
  gearbox_.rpm = idleRpm;
}

void EngineSound::onFixedStep() {
  if (!world().heard()) return;  // nothing would play the thump
  const CarController* c = car();
  const Rigidbody* body = c ? c->rigidbody() : nullptr;
  if (!body || !c->hasVehicle()) return;
  const float fall = watch_.touchdown(c->wheelsOnGround() > 0, body->velocity().y);
  if (fall > hardLanding) {
    landing_ = ramp(fall, hardLanding, hardLanding + 9.0f) * 0.85f + 0.15f;
    thump_->hit(landing_);
    thumpLeft_ = 1.0f;
  }
}

void EngineSound::onUpdate() {
  // Only the mixer reads the voices; headless runs and benchmarks have none.
  if (!world().heard()) return;
  const CarController* c = car();
  if (!c) return;
  if (settled_) {
    settle(static_cast<float>(world().time().unscaledDeltaTime));
    return;
  }
  const float dt = world().time().dt();
  gearbox_.settings = *this;
  gearbox_.wheelRadius = c->wheelRadius;

  const float kmh = c->forwardSpeed();
  const float speed = std::abs(kmh);
  const bool grounded = c->wheelsOnGround() > 0;
  const float throttle = c->throttleInput();
  gearbox_.update(dt, kmh, throttle, grounded);
  load_ = throttle * (gearbox_.shifting() ? 0.15f : 1.0f);
  nitro_ = baseTorque_ > 0.0f && c->engineTorque > baseTorque_ * 1.2f;
  // The boost swells in and dies away rather than switching: no step in the loudness.
  boost_ = nitro_ ? std::min(1.0f, boost_ + dt / kBoostAttack)
                  : std::max(0.0f, boost_ - dt / kBoostRelease);

  // Sliding: what the wheels report, the car moving sideways, the rear wheels locked by the
  // handbrake, or a stop hard enough to lock the wheels.
  const Rigidbody* body = c->rigidbody();
  const glm::vec3 velocity = body ? body->velocity() : glm::vec3(0.0f);
  float skid = 0.0f;
  if (grounded && speed > 8.0f) {
    const float sideways = std::abs(glm::dot(velocity, transform().right()));
    skid = std::max({c->tyreSlip(), ramp(sideways, 1.5f, 6.0f),
                     c->handbrakeHeld() ? ramp(speed, 8.0f, 40.0f) : 0.0f,
                     c->brakeAmount() > 0.8f ? 0.7f * ramp(speed, 25.0f, 70.0f) : 0.0f});
  }
  // What the wheels report flickers from frame to frame; a slide is heard coming and going.
  const float toward = skid > skid_ ? dt / kSlideAttack : dt / kSlideRelease;
  skid_ += std::clamp(skid - skid_, -toward, toward);
  wind_ = ramp(speed, 15.0f, windTopSpeed);

  thumpLeft_ = std::max(0.0f, thumpLeft_ - dt);

  publish();
}

void EngineSound::publish() {
  engine_->rpm.store(gearbox_.rpm, std::memory_order_relaxed);
  engine_->load.store(load_, std::memory_order_relaxed);
  engine_->car.store(character, std::memory_order_relaxed);
  squeal_->slip.store(skid_, std::memory_order_relaxed);
  windVoice_->speed.store(wind_, std::memory_order_relaxed);
  whoosh_->speed.store(wind_, std::memory_order_relaxed);
  whoosh_->boost.store(boost_, std::memory_order_relaxed);
}

void EngineSound::settle(float dt) {
  // Most of the way to idle in half a second, whatever the car is doing meanwhile.
  const float towards = 1.0f - std::exp(-dt / kSettleSeconds);
  gearbox_.rpm += (idleRpm - gearbox_.rpm) * towards;
  gearbox_.shiftLeft = 0.0f;
  load_ = 0.0f;
  nitro_ = false;
  boost_ = std::max(0.0f, boost_ - dt / kBoostRelease);
  skid_ = 0.0f;
  wind_ -= wind_ * towards;
  thumpLeft_ = 0.0f;
  publish();
}

void EngineSound::liveLayers(std::vector<LiveLayer>& out) {
  const float v = std::clamp(volume, 0.0f, 1.0f);
  // The voice itself grows with the revs and the throttle, by about 5 dB (synth::EngineTone).
  out.push_back({engine_, v * (0.9f + 0.1f * load_), kEnginePriority});
  out.push_back({whoosh_, v * 0.6f * boost_, kWhooshPriority});
  out.push_back({squeal_, v * 0.6f * ramp(skid_, 0.15f, 0.6f), kSquealPriority});
  out.push_back({windVoice_, v * 0.6f * wind_ * wind_, kWindPriority});
  out.push_back({thump_, thumpLeft_ > 0.0f ? v : 0.0f, kThumpPriority});
}

STUNTDRIVE_REFLECT(EngineSound) {
  r.field("volume", &EngineSound::volume);
  r.field("idleRpm", &EngineSound::idleRpm);
  r.field("launchRpm", &EngineSound::launchRpm);
  r.field("upshiftRpm", &EngineSound::upshiftRpm);
  r.field("downshiftRpm", &EngineSound::downshiftRpm);
  r.field("redlineRpm", &EngineSound::redlineRpm);
  r.field("gearRatios", &EngineSound::ratios);
  r.field("finalDrive", &EngineSound::finalDrive);
  r.field("shiftSeconds", &EngineSound::shiftSeconds);
  r.field("windTopSpeed", &EngineSound::windTopSpeed);
  r.field("hardLanding", &EngineSound::hardLanding);
  r.field("character", &EngineSound::character);
}

}  // namespace platform
