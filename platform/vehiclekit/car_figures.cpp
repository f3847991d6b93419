// SPDX-License-Identifier: MIT
// A small fixed-step run of the controller's own force law.
#include "platform/vehiclekit/car_figures.h"

#include <algorithm>

#include "platform/vehiclekit/car_controller.h"

namespace platform {

namespace {
constexpr float kKmh = 3.6f;
constexpr float kGravity = 9.81f;
constexpr float kStep = 0.01f;      // s
constexpr float kGiveUp = 60.0f;    // s: a car this slow never gets to 80
constexpr float kLimitBand = 4.0f;  // km/h, as the controller fades the force below the limit
}  // namespace

CarFigures carFigures(const CarController& car, float mass, float drag) {
  CarFigures f;
  f.topSpeed = car.topSpeed;
  f.grip = car.frictionSlip;
  const float m = std::max(mass, 1.0f);
  // The wheels cannot push harder than the tyres hold.
  const float traction = car.frictionSlip * m * kGravity;
  const float target = std::min(80.0f, car.topSpeed);
  float v = 0.0f;  // m/s
  for (float t = 0.0f; t < kGiveUp; t += kStep) {
    const float kmh = v * kKmh;
    if (kmh >= 80.0f) {
      f.zeroTo80 = t;
      return f;
    }
    if (target < 80.0f) break;
    const float fade = std::clamp((car.topSpeed - kmh) / kLimitBand, 0.0f, 1.0f);
    const float force =
        std::min(traction, car.engineTorque * car.torqueShare(kmh) / car.wheelRadius * fade);
    v += (force / m - drag * v) * kStep;
  }
  return f;
}

}  // namespace platform
