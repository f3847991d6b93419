// SPDX-License-Identifier: MIT
// Reads the input state the window fills; headless runs never press a key, so it stays idle.
#include "platform/ui/key_shortcut.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"

namespace platform {

void KeyShortcut::onUpdate() {
  const InputState* in = world().services().input;
  Button* button = object().getComponent<Button>();
  if (!in || !button) return;
  // A pointer cannot press a button on a canvas that is switched off; neither can its key.
  const Widget* widget = object().getComponent<Widget>();
  const Canvas* canvas = widget ? canvasOf(*widget) : nullptr;
  if (!down_ && in->pressedThisFrame(key) && (!canvas || canvas->enabled())) {
    down_ = true;
    button->pointerDown();
  } else if (down_ && !in->held(key)) {
    down_ = false;
    button->pointerUp(true);
  }
}

// A button hidden while its key is held lets go on its own; forget the hold with it.
void KeyShortcut::onDisable() { down_ = false; }

STUNTDRIVE_REFLECT(KeyShortcut) {
  r.field("key", &KeyShortcut::key)
      .names({{"up", 0},
              {"down", 1},
              {"left", 2},
              {"right", 3},
              {"throttle", 4},
              {"brake", 5},
              {"handbrake", 6},
              {"nitro", 7},
              {"camera", 8},
              {"back", 9},
              {"pause", static_cast<int>(Key::Pause)},
              {"reset", static_cast<int>(Key::Reset)}});
}

}  // namespace platform
