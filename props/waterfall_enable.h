// SPDX-License-Identifier: MIT
// Entering a "WaterEffect" zone starts the waterfall with its sound and stops the chase
// camera following the car.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/engine/behaviour.h"

class WaterfallEnable : public platform::Behaviour {
 public:
  platform::Handle<platform::AudioSource> WaterFallSound;
  platform::Handle<platform::SceneObject> _Camera;
  platform::Handle<platform::SceneObject> WaterFall;

  void onZoneEntered(platform::SceneObject& other) override;
};
