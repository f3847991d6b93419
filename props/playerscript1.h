// SPDX-License-Identifier: MIT
// At a "StuntStart" marker: uses the marker up, locks the car's rotation under physics and
// schedules Unfreez half a second of game time later, which clears every constraint.
#pragma once

#include "platform/engine/behaviour.h"

class playerscript1 : public platform::Behaviour {
 public:
  void Unfreez();
  void onZoneEntered(platform::SceneObject& other) override;
};
