// SPDX-License-Identifier: MIT
// The cue's timeline.
#include "level/life_lost_cue.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"

void LifeLostCue::onStart() {
  if (platform::SceneObject* c = cue.get()) c->setActive(false);
  // A level begun afresh (no life used yet) owes no cue, whatever an earlier one left.
  if (save().get(keys::autoStart) == 0) pending = false;
}

void LifeLostCue::onUpdate() {
  // A lost life that reloads the level shows in the level that comes, not the one going.
  if (!pending || world().loadPending()) return;
  pending = false;
  startSequence(show(), "show");
}

platform::Sequence LifeLostCue::show() {
  if (platform::SceneObject* c = cue.get()) c->setActive(true);
  co_await platform::Wait{seconds};
  if (platform::SceneObject* c = cue.get()) c->setActive(false);
}

STUNTDRIVE_REFLECT(LifeLostCue) {
  r.field("cue", &LifeLostCue::cue).required();
  r.field("seconds", &LifeLostCue::seconds);
}
