// SPDX-License-Identifier: MIT
// Scrolls the texture of its own renderer's material (its own copy, so objects sharing the
// scene material stay still): the "_MainTex" offset is (−t × speed, 0),  along the first texture
// axis, backwards, with t the game clock. Set absolutely every frame.
#pragma once

#include "platform/engine/behaviour.h"

class MovingTextures_2 : public platform::Behaviour {
 public:
  float speed = 0.0f;  // texture offset units per second of game time

 protected:
  void onUpdate() override;
};
