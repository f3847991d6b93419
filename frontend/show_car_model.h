// SPDX-License-Identifier: MIT
// The main menu's show car: of its car models (cars 1 to 4, in order), only the chosen car's is
// active, so the podium shows the car the next level drives.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object_id.h"

class ShowCarModel : public platform::Behaviour {
 public:
  std::vector<platform::Handle<platform::SceneObject>> models;

 protected:
  void onEnable() override { shown_ = -1; }
  void onUpdate() override;

 private:
  int shown_ = -1;
};
