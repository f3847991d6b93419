// SPDX-License-Identifier: MIT
// The tag test and the effect; nothing here undoes it.
#include "props/lvls_nitro_enable.h"

#include "platform/engine/reflection.h"

void LvlsNitroEnable::onZoneEntered(platform::SceneObject& other) {
  platform::SceneObject* n = nitro.get();
  if (!n) return;
  if (other.compareTag("UseNitro"))
    n->setActive(true);
  else if (other.compareTag("NotUseNitro"))
    n->setActive(false);
}

STUNTDRIVE_REFLECT(LvlsNitroEnable) { r.field("nitro", &LvlsNitroEnable::nitro); }
