// SPDX-License-Identifier: MIT
// The vehicle kit's on-screen control layout for phones. It holds for the whole run (across
// scene loads, so it lives with the world) and is never saved.
#pragma once

#include "platform/engine/world.h"

namespace platform {

enum class MobileController { TouchButtons, SteeringWheel };

struct MobileControllerSetting {
  MobileController mode = MobileController::TouchButtons;

  static MobileControllerSetting& of(World& world) {
    return world.context<MobileControllerSetting>();
  }
};

}  // namespace platform
