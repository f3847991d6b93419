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
constexpr int kWheelsToStand = 3;
}  // namespace

void OverturnWatch::onUpdate() {
  const glm::vec3 up = transform().rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
  const auto* car = object().getComponent<platform::CarController>();
  const bool still = !car || std::abs(car->speed) < kStill;
  // On its side against a loop's or a wall's curve the roof can point well up and the wheels
  // of one side still touch the curve, so the world's up alone misses it; a car that stands
  // still on fewer than three wheels is off them.
  const bool offWheels = car && car->hasVehicle() && car->wheelsOnGround() < kWheelsToStand;
  overturned_ = (up.y < kUpright || offWheels) && still ? overturned_ + deltaTime() : 0.0f;
  if (overturned_ < seconds) return;
  overturned_ = 0.0f;
  if (PlayerScript* script = object().getComponent<PlayerScript>()) script->LoseLife();
}

STUNTDRIVE_REFLECT(OverturnWatch) { r.field("seconds", &OverturnWatch::seconds); }
