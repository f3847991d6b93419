// SPDX-License-Identifier: MIT
// Sampling the car's pose, steer and wheel spin, in step with the run clock.
#include "level/ghost_recorder.h"

#include "level/run_clock.h"
#include "platform/engine/reflection.h"
#include "platform/vehiclekit/car_controller.h"

namespace {
constexpr float kTwoPi = 6.2831853f;
}  // namespace

void GhostRecorder::onFixedStep() {
  const RunClock* clock = object().getComponent<RunClock>();
  if (!clock || !clock->counting()) return;
  // The clock counted this step before us (it comes first on the car): catch up to its count.
  if (static_cast<std::int64_t>(samples_.size()) >= clock->steps() ||
      samples_.size() >= platform::kMaxPoseSamples)
    return;
  platform::PoseSample s;
  s.position = transform().position();
  s.rotation = transform().rotation();
  if (const auto* car = object().getComponent<platform::CarController>()) {
    s.steerDegrees = car->steerInput() * car->maxSteerAngle;
    spin_ += car->forwardSpeed() / 3.6f * static_cast<float>(time().fixedDeltaTime) /
             (kTwoPi * car->wheelRadius);
    spin_ -= static_cast<float>(static_cast<int>(spin_));
  }
  s.spinTurns = spin_;
  samples_.push_back(s);
}

std::string GhostRecorder::recording() const {
  return samples_.empty() ? std::string() : platform::encodePoses(samples_);
}

STUNTDRIVE_REFLECT(GhostRecorder) {}
