// SPDX-License-Identifier: MIT
// Shows the nitro object in "UseNitro" zones and hides it in "NotUseNitro" zones.
#pragma once

#include "platform/engine/behaviour.h"

class LvlsNitroEnable : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> nitro;

  void onZoneEntered(platform::SceneObject& other) override;
};
