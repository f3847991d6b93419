// SPDX-License-Identifier: MIT
// Enables the animation player AnimCubes (so it starts to play) when an "Anim" zone is
// entered.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/render/animation_player.h"

class LvlsAnimScripts : public platform::Behaviour {
 public:
  platform::Handle<platform::AnimationPlayer> AnimCubes;

  void onZoneEntered(platform::SceneObject& other) override;
};
