// SPDX-License-Identifier: MIT
// A key that works a button on the same object as a pointer would: down presses it, up
// releases (and clicks) it. Lets a desktop player use nitro, the camera or pause from the
// keyboard without the game's behaviours knowing about keys.
#pragma once

#include "platform/engine/component.h"
#include "platform/input/input_state.h"

namespace platform {

class KeyShortcut : public Component {
 public:
  Key key = Key::Nitro;

 protected:
  void onUpdate() override;
  void onDisable() override;

 private:
  bool down_ = false;
};

}  // namespace platform
