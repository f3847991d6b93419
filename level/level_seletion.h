// SPDX-License-Identifier: MIT
// Switches on the chosen level's environment (one scene holds all twenty) and draws its sky.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/render/material.h"

class LevelSeletion : public platform::Behaviour {
 public:
  std::vector<platform::Handle<platform::SceneObject>> levels;  // entry k: level k + 1
  platform::Handle<platform::Material> sky1, sky2, sky3;
  platform::Handle<platform::Material> Cube1, Cube2, Cube3;  // paired with the skies
  platform::Handle<platform::SceneObject> CommonCube;

  static inline platform::Handle<LevelSeletion> Instance;

  void selectLevel();
  void Selection_Sky();

 protected:
  void onStart() override;
};
