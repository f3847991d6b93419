// SPDX-License-Identifier: MIT
// Overturned-car recovery through the crash-zone path of the car's own script.
#include "level/overturn_watch.h"

#include <cmath>

#include "level/player_script.h"
#include "platform/engine/reflection.h"
#include "platform/vehiclekit/car_controller.h"

namespace {
// Below this the roof points more sideways than up. A banked wall tilts the car further, but
// a car there is moving, and a loop's upside-down top is passed at speed.
constexpr float kUpright = 0.25f;
constexpr float kStill = 5.0f;  // km/h
}  // namespace

void OverturnWatch::onUpdate() {
  const glm::vec3 up = transform().rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
  const auto* car = object().getComponent<platform::CarController>();
  const bool still = !car || std::abs(car->speed) < kStill;
  overturned_ = up.y < kUpright && still ? overturned_ + deltaTime() : 0.0f;
  if (overturned_ < seconds) return;
  overturned_ = 0.0f;
  if (PlayerScript* script = object().getComponent<PlayerScript>()) script->LoseLife();
}

STUNTDRIVE_REFLECT(OverturnWatch) { r.field("seconds", &OverturnWatch::seconds); }
