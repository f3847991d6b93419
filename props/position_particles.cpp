// SPDX-License-Identifier: MIT
// The tag test and the effect; nothing here undoes it.
#include "props/position_particles.h"

#include "platform/engine/reflection.h"

void positionParticles::onZoneEntered(platform::SceneObject& other) {
  if (!other.compareTag("Anim")) return;
  if (platform::SceneObject* o = _fireParticles.get()) o->setActive(true);
}

STUNTDRIVE_REFLECT(positionParticles) {
  r.field("_fireParticles", &positionParticles::_fireParticles);
}
