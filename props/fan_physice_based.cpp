// SPDX-License-Identifier: MIT
// One fixed step per frame about the local Y axis.
#include "props/fan_physice_based.h"

#include "platform/engine/reflection.h"

void FanPhysiceBased::onUpdate() { transform().rotate(glm::vec3(0, 1, 0), kDegreesPerFrame); }

STUNTDRIVE_REFLECT(FanPhysiceBased) {}
