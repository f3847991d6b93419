// SPDX-License-Identifier: MIT
// The tag test and the effect; nothing here undoes it.
#include "props/lvls_anim_scripts.h"

#include "platform/engine/reflection.h"

void LvlsAnimScripts::onZoneEntered(platform::SceneObject& other) {
  if (!other.compareTag("Anim")) return;
  if (platform::AnimationPlayer* a = AnimCubes.get()) a->setEnabled(true);
}

STUNTDRIVE_REFLECT(LvlsAnimScripts) { r.field("AnimCubes", &LvlsAnimScripts::AnimCubes); }
