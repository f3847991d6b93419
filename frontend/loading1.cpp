// SPDX-License-Identifier: MIT
// The time scale is set before the wait: entered from a paused level, a wait in game time would
// otherwise never end.
#include "frontend/loading1.h"

#include "platform/app/app_services.h"
#include "platform/engine/reflection.h"

void Loading1::onStart() {
  time().timeScale = 1.0;
  startSequence(load(), "load");
  app().cursorVisible = true;
  app().cursorLocked = false;
}

platform::Sequence Loading1::load() {
  co_await platform::Wait{3.0};
  world().requestLoad(1);
}

STUNTDRIVE_REFLECT(Loading1) {}
