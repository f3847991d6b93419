// SPDX-License-Identifier: MIT
// The speed readout: whole km/h, never negative (reversing reads as a speed too).
#include "platform/vehiclekit/speedometer.h"

#include <cmath>
#include <string>

#include "platform/engine/reflection.h"

namespace platform {

void Speedometer::onLateUpdate() {
  const ChaseCamera* cam = camera.get();
  const CarController* car = cam ? cam->playerCar.get() : nullptr;
  const float kmh = car ? std::abs(car->speed) : 0.0f;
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
