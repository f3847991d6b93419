// SPDX-License-Identifier: MIT
// The tag test and the effect; nothing here undoes it.
#include "props/waterfall_enable.h"

#include "platform/engine/reflection.h"
#include "platform/vehiclekit/chase_camera.h"

// Answers a "WaterEffect" zone in three independent steps, sound, object and camera; an empty
// handle skips its own step and leaves the others working. Entering again restarts the sound.
void WaterfallEnable::onZoneEntered(platform::SceneObject& other) {
  if (!other.compareTag("WaterEffect")) return;
  if (platform::AudioSource* s = WaterFallSound.get()) {
    s->Stop();  // from its start
    s->Play();
  }
  if (platform::SceneObject* o = WaterFall.get()) o->setActive(true);
  // Disables the chase component alone, so the camera object itself stays active.
  if (platform::SceneObject* cam = _Camera.get())
    if (auto* chase = cam->getComponent<platform::ChaseCamera>()) chase->setEnabled(false);
}

STUNTDRIVE_REFLECT(WaterfallEnable) {
  r.field("WaterFallSound", &WaterfallEnable::WaterFallSound);
  r.field("_Camera", &WaterfallEnable::_Camera);
  r.field("WaterFall", &WaterfallEnable::WaterFall);
}
