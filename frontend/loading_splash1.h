// SPDX-License-Identifier: MIT
// The boot splash: writes the start-of-app keys, fills its bar, then opens the next scene.
#pragma once

#include "frontend/progress_display.h"

class LoadingSplash1 : public ProgressDisplay {
 protected:
  void onStart() override;
  void whenFull() override;
};
