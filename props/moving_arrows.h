// SPDX-License-Identifier: MIT
// Lights three arrow signs in turn, `speed` seconds of game time each, for as long as the
// object stays active; started once, when the object starts.
#pragma once

#include "platform/engine/behaviour.h"

class MovingArrows : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> one, two, three;
  float speed = 0.0f;

 protected:
  void onStart() override;

 private:
  platform::Sequence cycle();
};
