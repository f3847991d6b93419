// SPDX-License-Identifier: MIT
// Shakes the player's gamepad when the car meets something hard: a crash zone, a fire, or a
// landing from a jump that comes down faster than `hardLanding`. It only asks the input state;
// a backend without a pad (or without a motor) drops the request, so nothing else changes.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/vehiclekit/landing_watch.h"

namespace platform {

class ImpactRumble : public Component {
 public:
  // The tags of the zones that shake the pad, as the scene names them (none: no shake).
  std::string crashTag;
  std::string fireTag;
  float hardLanding = 6.0f;  // m/s downwards at touchdown

 protected:
  void onZoneEntered(SceneObject& other) override;
  void onFixedStep() override;

 private:
  void shake(float low, float high, double seconds);
  LandingWatch landing_;
};

}  // namespace platform
