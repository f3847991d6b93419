// SPDX-License-Identifier: MIT
// A prop that turns about its own Z axis by a fixed -2.5 degrees every frame: not scaled by
// the frame time or the time scale, so it keeps turning while the game is paused.
#pragma once

#include "platform/engine/behaviour.h"

class Rotate1 : public platform::Behaviour {
 public:
  static constexpr float kDegreesPerFrame = -2.5f;

 protected:
  void onUpdate() override;
};
