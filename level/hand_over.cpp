// SPDX-License-Identifier: MIT
// The intro's hand-over, read from the level controller's driving canvas.
#include "level/hand_over.h"

#include "level/game_play.h"
#include "platform/ui/canvas.h"

bool drivingHandedOver() {
  const GamePlay* g = GamePlay::Instance.get();
  if (!g) return true;
  const platform::Canvas* controls = g->VkCanvas_.get();
  return !controls || controls->isActiveAndEnabled();
}
