// SPDX-License-Identifier: MIT
// The run's line on the level-complete panel: its time ("RUN 0:24.78"), the best of this level and
// car, the medal earned and "NEW BEST" when the run became the best. Filled each time the panel
// shows.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/ui/text.h"

class RunResult : public platform::Behaviour {
 public:
  platform::Handle<platform::Text> timeText;
  platform::Handle<platform::Text> bestText;
  platform::Handle<platform::Text> medalText;
  platform::Handle<platform::SceneObject> newBest;  // shown only for a new best

 protected:
  void onEnable() override;
};
