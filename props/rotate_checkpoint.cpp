// SPDX-License-Identifier: MIT
// The per-frame step, unscaled like the other fixed-step rotators.
#include "props/rotate_checkpoint.h"

#include "platform/engine/reflection.h"

void RotateCheckpoint::rotateMethod() {
  const glm::vec3 axis = rotateX   ? glm::vec3(1, 0, 0)
                         : rotateY ? glm::vec3(0, 1, 0)
                         : rotateZ ? glm::vec3(0, 0, 1)
                                   : glm::vec3(0.0f);
  if (axis == glm::vec3(0.0f)) return;
  // The same turn every frame: made again only when the speed or the axis changes (the fields
  // are public), so the frame does not pay a sine and a cosine per prop.
  if (rotateSpeed != turnSpeed_ || axis != turnAxis_) {
    turn_ = glm::angleAxis(glm::radians(rotateSpeed), axis);
    turnSpeed_ = rotateSpeed;
    turnAxis_ = axis;
  }
  transform().rotate(turn_);
}

STUNTDRIVE_REFLECT(RotateCheckpoint) {
  r.field("rotateSpeed", &RotateCheckpoint::rotateSpeed);
  r.field("rotateX", &RotateCheckpoint::rotateX);
  r.field("rotateY", &RotateCheckpoint::rotateY);
  r.field("rotateZ", &RotateCheckpoint::rotateZ);
}
