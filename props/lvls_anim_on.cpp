// SPDX-License-Identifier: MIT
// The tag test and the effect; nothing here undoes it.
#include "props/lvls_anim_on.h"

#include "platform/engine/reflection.h"

void LvlsAnimOn::onZoneEntered(platform::SceneObject& other) {
  if (!other.compareTag("Anim")) return;
  if (platform::SceneObject* o = AnimCubes.get()) o->setActive(true);
}

STUNTDRIVE_REFLECT(LvlsAnimOn) { r.field("AnimCubes", &LvlsAnimOn::AnimCubes); }
