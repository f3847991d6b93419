// SPDX-License-Identifier: MIT
// Reads the focus from the input state the backend fills.
#include "platform/ui/focus_pause.h"

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"
#include "platform/ui/button.h"

namespace platform {

void FocusPause::onUpdate() {
  const InputState* in = world().services().input;
  if (!in || !in->focusLostThisFrame() || world().time().timeScale <= 0.0) return;
  if (Button* b = object().getComponent<Button>(); b && b->accepts()) b->tap();
}

STUNTDRIVE_REFLECT(FocusPause) {}

}  // namespace platform
