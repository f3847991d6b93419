// One fixed step per frame about the local Z axis.
#include "props/rotate1.h"

#include "platform/engine/reflection.h"

void Rotate1::onUpdate() { transform().rotate(glm::vec3(0, 0, 1), kDegreesPerFrame); }

STUNTDRIVE_REFLECT(Rotate1) {}
