// SPDX-License-Identifier: MIT
// The tag test and the effect; nothing here undoes it.
#include "props/car_anim_on.h"

#include "platform/engine/log.h"
#include "platform/engine/reflection.h"

void CarAnimOn::onContactBegan(platform::SceneObject& other) {
  if (!other.compareTag("Anim")) return;
  log().line("CollionOccor");
  if (platform::SceneObject* o = engineSound.get()) o->setActive(true);
}

STUNTDRIVE_REFLECT(CarAnimOn) { r.field("engineSound", &CarAnimOn::engineSound); }
