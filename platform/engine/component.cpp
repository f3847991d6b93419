// SPDX-License-Identifier: MIT
// Enable/disable bookkeeping shared by every component.
#include "platform/engine/component.h"

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace platform {

// Runs onEnable or onDisable only when the wanted state differs from live_: setEnabled records the
// switch, and refreshLive combines it with wake, dying and hierarchy state.
Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

const std::string& Component::className() const {
  static const std::string unnamed;
  return info_ ? info_->name : unnamed;
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  refreshLive();
}

void Component::refreshLive() {
  const bool should =
      enabled_ && woken_ && !dying_ && object_->attached() && object_->activeInHierarchy();
  if (should == live_) return;
  // Stored before the hook runs, so a hook that calls setEnabled compares against the new state.
  live_ = should;
  World& w = object_->world();
  // A component not yet started waits for the world's start pass instead of joining the hook lists
  // here.
  if (should && !started_) w.startsPending_ = true;
  if (should && started_) w.joinHookLists(*this);
  if (!should && hookLists_) w.hooksStale_ = true;
  if (should)
    onEnable();
  else
    onDisable();
}

}  // namespace platform
