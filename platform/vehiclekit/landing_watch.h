// SPDX-License-Identifier: MIT
// Touchdown after a fall, for whatever reacts to a landing (the pad's rumble, the car's thump):
// the first look with a wheel on the ground after one with none, and how fast the car was
// falling by then (the fastest downward speed while in the air).
#pragma once

#include <algorithm>

namespace platform {

struct LandingWatch {
  // Called once a fixed step: the fall speed in m/s when the car has just touched down, else 0.
  float touchdown(bool onGround, float verticalVelocity) {
    if (!onGround) {
      airborne = true;
      fall = std::max(fall, -verticalVelocity);
      return 0.0f;
    }
    const float landed = airborne ? fall : 0.0f;
    airborne = false;
    fall = 0.0f;
    return landed;
  }

  bool airborne = false;
  float fall = 0.0f;
};

}  // namespace platform
