// SPDX-License-Identifier: MIT
// "−1 LIFE" in the middle of the screen for a moment after a life is lost (a fall, a crash
// zone, a wreck, a reset), so a put-back or a reload never looks like a glitch. A lost life
// may reload the scene, so the request is a static that the next cue to run picks up.
#pragma once

#include "platform/engine/behaviour.h"

class LifeLostCue : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> cue;  // shown while it runs, hidden otherwise
  float seconds = 1.5f;                         // game time on screen

  // A life was just lost: the cue shows now, or in the scene that loads next.
  static void raise() { pending = true; }
  static inline bool pending = false;

 protected:
  void onStart() override;
  void onUpdate() override;

 private:
  platform::Sequence show();
};
