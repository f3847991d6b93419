// SPDX-License-Identifier: MIT
// The sky angle from the game clock.
#include "props/skybox_roataton.h"

#include "platform/engine/reflection.h"
#include "platform/render/sky.h"

void SkyboxRoataton::onUpdate() {
  if (platform::Material* m = platform::Sky::currentMaterial(world()))
    m->setFloat("_Rotation", time().clock());
}

STUNTDRIVE_REFLECT(SkyboxRoataton) {}
