// SPDX-License-Identifier: MIT
// The way out of any position: the reset button (R, a pad's Y, or a tap) puts the player's car
// back at the last save point through the crash-zone path, at a crash zone's cost, so being
// stuck never leaves Restart as the only choice. A car held on the throttle that has not moved
// for a while is offered the reset by a hint.
#pragma once

#include "platform/engine/behaviour.h"

class CarReset : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> hint;  // shown while the car is stuck
  float stuckSeconds = 4.0f;  // game time standing with the throttle held before the hint

  // What a crash zone does, asked for by the player. Does nothing before the intro hands over.
  void ResetCar();

 protected:
  void onUpdate() override;
  void onDisable() override;

 private:
  void showHint(bool on);
  float stuck_ = 0.0f;
};
