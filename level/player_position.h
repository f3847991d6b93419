// SPDX-License-Identifier: MIT
// A level's start point: puts the cars at its pose when the level starts. Each level root
// carries one; only the chosen level's root is active, so only its start point runs.
#pragma once

#include "platform/engine/behaviour.h"

class PlayerPosition : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> playerPosition;
  platform::Handle<platform::SceneObject> player1, player2, player3, player4;

 protected:
  void onStart() override;
};
