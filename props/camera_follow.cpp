// SPDX-License-Identifier: MIT
// The tag lookup and the move.
#include "props/camera_follow.h"

#include "platform/engine/reflection.h"

void camera_follow::onUpdate() {
  platform::SceneObject* p = player_.get();
  if (!p || !p->activeInHierarchy() || !p->compareTag("Player")) {
    p = world().findWithTag("Player");
    player_ = p;
  }
  if (p) transform().setPosition(p->transform().position());
}

STUNTDRIVE_REFLECT(camera_follow) {}
