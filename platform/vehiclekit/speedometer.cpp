// SPDX-License-Identifier: MIT
// The speed readout: whole km/h, never negative (reversing reads as a speed too), and 0 for a
// car that stands: the springs settling or a car pushing against a rail jiggle the body by a few
// km/h that no player would call moving.
#include "platform/vehiclekit/speedometer.h"

#include <cmath>
#include <string>

#include "platform/engine/reflection.h"

namespace platform {

namespace {
constexpr float kStanding = 3.0f;  // km/h
}  // namespace

void Speedometer::onLateUpdate() {
  const ChaseCamera* cam = camera.get();
  const CarController* car = cam ? cam->playerCar.get() : nullptr;
  const float moving = car ? std::abs(car->speed) : 0.0f;
  const float kmh = moving < kStanding ? 0.0f : moving;
  if (Text* t = readout.get()) {
    const long shown = std::lround(kmh);
    if (t != wroteTo_ || shown != wrote_) {
      t->text = std::to_string(shown);
      wroteTo_ = t;
      wrote_ = shown;
    }
  }
  if (Image* g = gauge.get()) g->fillAmount = fullScale > 0.0f ? kmh / fullScale : 0.0f;
}

STUNTDRIVE_REFLECT(Speedometer) {
  r.field("camera", &Speedometer::camera).required();
  r.field("readout", &Speedometer::readout).required();
  r.field("gauge", &Speedometer::gauge);
  r.field("fullScale", &Speedometer::fullScale);
}

}  // namespace platform
