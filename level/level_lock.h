// SPDX-License-Identifier: MIT
// The completion record: raises "levels" past the completed level and reports the completion,
// each time its object (on a level-end panel) is shown.
#pragma once

#include "platform/engine/behaviour.h"

class LevelLock : public platform::Behaviour {
 protected:
  void onEnable() override;
};
