// SPDX-License-Identifier: MIT
// Turns the sky one degree per second of game time: the current sky material's "_Rotation" is
// set to the game clock every frame (absolute, so a pause or a reload does not reset it).
#pragma once

#include "platform/engine/behaviour.h"

class SkyboxRoataton : public platform::Behaviour {
 protected:
  void onUpdate() override;
};
