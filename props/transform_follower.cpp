// SPDX-License-Identifier: MIT
// One follow step; a missing target is reported every frame and nothing moves.
#include "props/transform_follower.h"

#include "platform/engine/log.h"
#include "platform/engine/reflection.h"

// Places the object first and turns it second, since lookAt has to aim from the new position. It
// runs on each update and can also be called by name as an operation.
void TransformFollower::Refresh() {
  platform::SceneObject* t = target.get();
  if (!t) {
    log().line("Missing target ref !");
    return;
  }
  const platform::Transform& to = t->transform();
  // With the target at (10, 0, 0) and offset (0, 2, -5), World gives (10, 2, -5) however the
  // target is turned; Self swings the offset round with it.
  if (offsetPositionSpace == Space::Self)
    transform().setPosition(to.transformPoint(offsetPosition));
  else
    transform().setPosition(to.position() + offsetPosition);
  if (lookAt)
    transform().lookAt(to.position(), {0.0f, 1.0f, 0.0f});
  else
    transform().setRotation(to.rotation());
}

STUNTDRIVE_REFLECT(TransformFollower) {
  r.field("target", &TransformFollower::target);
  r.field("offsetPosition", &TransformFollower::offsetPosition);
  // These numbers must match the values of Space.
  r.field("offsetPositionSpace", &TransformFollower::offsetPositionSpace)
      .names({{"World", 0}, {"Self", 1}});
  r.field("lookAt", &TransformFollower::lookAt);
  r.operation("Refresh", &TransformFollower::Refresh);
}
