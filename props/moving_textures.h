// SPDX-License-Identifier: MIT
// Scrolls the texture of its own renderer's material (its own copy, so objects sharing the
// scene material stay still): the "_MainTex" offset is (0, t × speed),  along the second texture
// axis, with t the game clock. Set absolutely every frame.
#pragma once

#include "platform/engine/behaviour.h"

class MovingTextures : public platform::Behaviour {
 public:
  float speed = 0.0f;  // texture offset units per second of game time

 protected:
  void onUpdate() override;
};
