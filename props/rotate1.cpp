// SPDX-License-Identifier: MIT
// One fixed step per frame about the local Z axis.
#include "props/rotate1.h"

#include "platform/engine/reflection.h"

void Rotate1::onUpdate() {
  // The same turn every frame, made once rather than a sine and a cosine per frame.
  static const glm::quat turn = glm::angleAxis(glm::radians(kDegreesPerFrame), glm::vec3(0, 0, 1));
  transform().rotate(turn);
}

STUNTDRIVE_REFLECT(Rotate1) {}
