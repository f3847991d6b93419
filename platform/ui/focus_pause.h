// SPDX-License-Identifier: MIT
// Put on a pause button: when the window loses focus while the game's clock runs, it taps the
// button, so the game pauses through its own pause operation (panel, sounds and all). While the
// clock already stands (paused, failed) nothing is tapped: no panel is put over another.
#pragma once

#include "platform/engine/component.h"

namespace platform {

class FocusPause : public Component {
 protected:
  void onUpdate() override;
};

}  // namespace platform
