// The tag lookup and the move.
#include "props/camera_follow.h"

#include "platform/engine/reflection.h"

void camera_follow::onUpdate() {
  if (platform::SceneObject* p = world().findWithTag("Player"))
    transform().setPosition(p->transform().position());
}

STUNTDRIVE_REFLECT(camera_follow) {}
