// SPDX-License-Identifier: MIT
// Engine speed from road speed, one frame at a time.
#include "platform/vehiclekit/gearbox.h"

#include <algorithm>
#include <cmath>

namespace platform {

float Gearbox::rpmInGear(int g, float kmh) const {
  const GearboxSettings& s = settings;
  const std::vector<float>& ratios = s.ratios;
  if (ratios.empty()) return s.idleRpm;
  g = std::clamp(g, 0, static_cast<int>(ratios.size()) - 1);
  const float wheelRpm = std::abs(kmh) / 3.6f / (6.2831853f * std::max(wheelRadius, 0.05f)) * 60.0f;
  return wheelRpm * ratios[static_cast<std::size_t>(g)] * s.finalDrive;
}

void Gearbox::update(float dt, float kmh, float throttle, bool grounded) {
  const GearboxSettings& s = settings;
  throttle = std::clamp(throttle, 0.0f, 1.0f);
  const int top = std::max(0, static_cast<int>(s.ratios.size()) - 1);
  float target;
  if (!grounded) {
    target = s.idleRpm + throttle * 0.95f * (s.redlineRpm - s.idleRpm);
  } else {
    if (shiftLeft > 0.0f) {
      shiftLeft = std::max(0.0f, shiftLeft - dt);
    } else if (gear < top && throttle > 0.0f && rpmInGear(gear, kmh) > s.upshiftRpm) {
      ++gear;
      shiftLeft = s.shiftSeconds;
    } else if (gear > 0 &&
               rpmInGear(gear, kmh) < s.downshiftRpm * (throttle > 0.5f ? 1.0f : 0.6f)) {
      --gear;
    }
    const float clutch = gear == 0 ? s.idleRpm + throttle * (s.launchRpm - s.idleRpm) : s.idleRpm;
    target = std::max(rpmInGear(gear, kmh), clutch);
  }
  target = std::min(target, s.redlineRpm);
  // The engine's inertia: it follows within a few hundredths of a second (the drop at a shift
  // stays sharp), a little slower when revving in the air.
  const float tau = grounded ? 0.04f : 0.12f;
  rpm += (target - rpm) * (1.0f - std::exp(-dt / tau));
}

}  // namespace platform
