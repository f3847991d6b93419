// SPDX-License-Identifier: MIT
// Picks the level's music by its group: the first seven levels, the middle seven and the last
// six each have a track of their own. On the level's music source, it sets the clip when the
// level wakes, before the mixer first hears the source.
#pragma once

#include <string>

#include "platform/engine/behaviour.h"

class LevelMusic : public platform::Behaviour {
 public:
  // The music for level `level` (1..20; others get the first group's).
  static std::string clipFor(int level);

 protected:
  void onWake() override;
};
