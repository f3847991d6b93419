// SPDX-License-Identifier: MIT
// One fixed step per frame about the local Y axis.
#include "props/fan_physice_based1.h"

#include "platform/engine/reflection.h"

void FanPhysiceBased1::onUpdate() { transform().rotate(glm::vec3(0, 1, 0), kDegreesPerFrame); }

STUNTDRIVE_REFLECT(FanPhysiceBased1) {}
