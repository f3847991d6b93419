// SPDX-License-Identifier: MIT
// One fixed step per frame about the local X axis.
#include "props/dumble_rotated1.h"

#include "platform/engine/reflection.h"

void DumbleRotated1::onUpdate() { transform().rotate(glm::vec3(1, 0, 0), kDegreesPerFrame); }

STUNTDRIVE_REFLECT(DumbleRotated1) {}
