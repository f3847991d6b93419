// SPDX-License-Identifier: MIT
// The reset button's behaviour and the stuck hint.
#include "level/car_reset.h"

#include <cmath>

#include "level/player_script.h"
#include "platform/engine/reflection.h"
#include "platform/vehiclekit/car_controller.h"

namespace {
// Each frame a timer grows while the car stands under throttle and decides whether the hint shows;
// a reset clears both before PlayerScript's LoseLife does the put-back.
constexpr float kStill = 2.0f;    // km/h
constexpr float kPushing = 0.5f;  // share of full throttle
}  // namespace

void CarReset::ResetCar() {
  if (platform::CarController::controlsHeld(world())) return;
  PlayerScript* script = PlayerScript::Instance.get();
  if (!script) return;
  stuck_ = 0.0f;
  showHint(false);
  script->LoseLife();
}

void CarReset::onUpdate() {
  const PlayerScript* script = PlayerScript::Instance.get();
  const auto* car = script ? script->object().getComponent<platform::CarController>() : nullptr;
  const bool pushing = car && !script->AutoChecker && car->throttleInput() >= kPushing &&
                       std::abs(car->speed) < kStill;
  // One frame with the throttle eased or the speed at 2 km/h or more drops the count to zero, so
  // only an unbroken stand reaches stuckSeconds.
  stuck_ = pushing ? stuck_ + deltaTime() : 0.0f;
  showHint(stuck_ >= stuckSeconds);
}

void CarReset::onDisable() {
  stuck_ = 0.0f;
  showHint(false);
}

void CarReset::showHint(bool on) {
  // onUpdate calls this every frame, so setActive runs only when the state changes.
  if (platform::SceneObject* h = hint.get())
    if (h->activeSelf() != on) h->setActive(on);
}

STUNTDRIVE_REFLECT(CarReset) {
  r.field("hint", &CarReset::hint);
  r.field("stuckSeconds", &CarReset::stuckSeconds);
  r.operation("ResetCar", &CarReset::ResetCar);
}
