// SPDX-License-Identifier: MIT
// Starts the engine sound object on a solid contact with an "Anim" object (zones are not
// contacts).
#pragma once

#include "platform/engine/behaviour.h"

class CarAnimOn : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> engineSound;

  void onContactBegan(platform::SceneObject& other) override;
};
