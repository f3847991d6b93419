// SPDX-License-Identifier: MIT
// The rotation lock of a stunt start. Each marker schedules its own Unfreez, so a second
// marker within half a second leaves the first release where it was.
#include "props/playerscript1.h"

#include "platform/engine/reflection.h"
#include "platform/physics/rigidbody.h"

void playerscript1::onZoneEntered(platform::SceneObject& other) {
  if (!other.compareTag("StuntStart")) return;
  world().destroy(other);
  if (auto* body = object().getComponent<platform::Rigidbody>())
    body->constraints = platform::Rigidbody::FreezeRotation;
  callLater(&playerscript1::Unfreez, 0.5, "Unfreez");
}

void playerscript1::Unfreez() {
  if (auto* body = object().getComponent<platform::Rigidbody>())
    body->constraints = platform::Rigidbody::None;
}

STUNTDRIVE_REFLECT(playerscript1) { r.operation("Unfreez", &playerscript1::Unfreez); }
