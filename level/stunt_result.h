// SPDX-License-Identifier: MIT
// The stunt line on the level-complete panel: the run's stunt score and the best of this level
// and car, or "NEW BEST" when the run set it. Filled each time the panel shows; the level's own
// figures above it are left as they are.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/ui/text.h"

class StuntResult : public platform::Behaviour {
 public:
  platform::Handle<platform::Text> line;

 protected:
  void onEnable() override;
};
