// One fixed step per frame about the local Z axis.
#include "props/rotate2.h"

#include "platform/engine/reflection.h"

void Rotate2::onUpdate() { transform().rotate(glm::vec3(0, 0, 1), kDegreesPerFrame); }

STUNTDRIVE_REFLECT(Rotate2) {}
