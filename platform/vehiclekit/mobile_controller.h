// The vehicle kit's global on-screen control layout for phones. It holds for the whole run
// (across scene loads) and is never saved.
#pragma once

namespace platform {

enum class MobileController { TouchButtons, SteeringWheel };

struct MobileControllerSetting {
  static inline MobileController mode = MobileController::TouchButtons;
};

}  // namespace platform
