// The per-frame step, unscaled like the other fixed-step rotators.
#include "props/rotate_checkpoint.h"

#include "platform/engine/reflection.h"

void RotateCheckpoint::rotateMethod() {
  if (rotateX)
    transform().rotate({1, 0, 0}, rotateSpeed);
  else if (rotateY)
    transform().rotate({0, 1, 0}, rotateSpeed);
  else if (rotateZ)
    transform().rotate({0, 0, 1}, rotateSpeed);
}

STUNTDRIVE_REFLECT(RotateCheckpoint) {
  r.field("rotateSpeed", &RotateCheckpoint::rotateSpeed);
  r.field("rotateX", &RotateCheckpoint::rotateX);
  r.field("rotateY", &RotateCheckpoint::rotateY);
  r.field("rotateZ", &RotateCheckpoint::rotateZ);
}
