// SPDX-License-Identifier: MIT
// The arrow cycle as one endless sequence; it ends with the object's activity.
#include "props/moving_arrows.h"

#include "platform/engine/reflection.h"

namespace {
// Switches three objects on and off in turn from one coroutine, which onStart launches. An empty
// handle is skipped here, so a missing sign leaves a dark gap and the timing holds.
void show(const platform::Handle<platform::SceneObject>& o, bool on) {
  if (platform::SceneObject* s = o.get()) s->setActive(on);
}
}  // namespace

void MovingArrows::onStart() { startSequence(cycle(), "cycle"); }

platform::Sequence MovingArrows::cycle() {
  for (;;) {
    show(one, true);
    show(two, false);
    show(three, false);
    // The loop has no exit, so these waits are what hand control back between steps. A speed of
    // 0.5 makes a round of about 1.5 s.
    co_await platform::Wait{speed};
    show(one, false);
    show(two, true);
    show(three, false);
    co_await platform::Wait{speed};
    show(one, false);
    show(two, false);
    show(three, true);
    co_await platform::Wait{speed};
  }
}

STUNTDRIVE_REFLECT(MovingArrows) {
  r.field("one", &MovingArrows::one);
  r.field("two", &MovingArrows::two);
  r.field("three", &MovingArrows::three);
  r.field("speed", &MovingArrows::speed);
}
