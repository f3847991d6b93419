// SPDX-License-Identifier: MIT
// A prop that turns about its own Y axis by a fixed 0.5 degrees every frame: not scaled by
// the frame time or the time scale, so it keeps turning while the game is paused.
#pragma once

#include "platform/engine/behaviour.h"

class FanPhysiceBased1 : public platform::Behaviour {
 public:
  static constexpr float kDegreesPerFrame = 0.5f;

 protected:
  void onUpdate() override;
};
