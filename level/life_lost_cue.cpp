// SPDX-License-Identifier: MIT
// The cue's moment on screen.
#include "level/life_lost_cue.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"

void LifeLostCue::onStart() {
  // A level begun afresh (no life used yet) owes no cue, whatever an earlier one left.
  if (save().get(keys::autoStart) == 0) {
    pending = false;
    until = 0.0;
  }
  if (platform::SceneObject* c = cue.get()) c->setActive(false);
}

void LifeLostCue::onUpdate() {
  const double now = time().unscaledTime;
  if (pending) {
    pending = false;
    until = now + seconds;
  }
  // Never more than a whole cue to go: an end set against another world's clock is no cue.
  if (until - now > seconds) until = 0.0;
  const bool on = now < until;
  if (platform::SceneObject* c = cue.get(); c && c->activeSelf() != on) c->setActive(on);
}

STUNTDRIVE_REFLECT(LifeLostCue) {
  r.field("cue", &LifeLostCue::cue).required();
  r.field("seconds", &LifeLostCue::seconds);
}
