// SPDX-License-Identifier: MIT
// "−1 LIFE" in the middle of the screen for a moment after a life is lost (a fall, a crash
// zone, a wreck, a reset): through the slow motion before the put-back and a little after it,
// so a put-back or a reload never looks like a glitch. The moment is real time (the slow
// motion stretches game time) and a lost life may reload the scene, so when it ends is a static
// that the next cue goes on with.
#pragma once

#include "platform/engine/behaviour.h"

class LifeLostCue : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> cue;  // shown while it runs, hidden otherwise
  float seconds = 1.5f;                         // real time on screen

  // A life was just lost: the cue shows from the next frame, in this scene or the next.
  static void raise() { pending = true; }
  static inline bool pending = false;
  // Unscaled time at which the cue under way goes (0: none).
  static inline double until = 0.0;

 protected:
  void onStart() override;
  void onUpdate() override;
};
