// SPDX-License-Identifier: MIT
// Activates AnimCubes when an "Anim" zone is entered.
#pragma once

#include "platform/engine/behaviour.h"

class LvlsAnimOn : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> AnimCubes;

  void onZoneEntered(platform::SceneObject& other) override;
};
