// SPDX-License-Identifier: MIT
// The garage's figures for the car on show: top speed, 0-80 km/h and tyre grip, worked out
// from that car's own handling values (the level's car prefabs, held inactive in the menu
// scene), so the garage can never promise what the car does not have.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/ui/text.h"

class GarageFigures : public platform::Behaviour {
 public:
  // Cars 1 to 4, each an object that carries the car's controller and rigid body.
  std::vector<platform::Handle<platform::SceneObject>> cars;

 protected:
  void onEnable() override { shown_ = -1; }
  void onUpdate() override;

 private:
  int shown_ = -1;
};
