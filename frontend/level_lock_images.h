// SPDX-License-Identifier: MIT
// The lock images over the level-selection buttons: shown for levels not yet open, hidden as
// the "levels" key allows. Entry k of `levels` covers the button of level k + 2; level 1 is
// always open.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object_id.h"

class LevelLockImages : public platform::Behaviour {
 public:
  std::vector<platform::Handle<platform::SceneObject>> levels;

  // The instance most recently created; cleared when its object goes.
  static inline platform::Handle<LevelLockImages> Instance;

  // Hides the lock images of levels 2 to a, stopping at the end of the list; never re-shows.
  void unlock(std::int32_t a);

 protected:
  void onWake() override;
  void onStart() override;
  void onUpdate() override;
};
