// SPDX-License-Identifier: MIT
// Lights the fire particles when an "Anim" zone is entered.
#pragma once

#include "platform/engine/behaviour.h"

class positionParticles : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> _fireParticles;

  void onZoneEntered(platform::SceneObject& other) override;
};
