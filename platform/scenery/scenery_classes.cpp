// SPDX-License-Identifier: MIT
// Every class of the scenery that a scene may name, in one list: a class left out is one the
// scene loader does not know, and says so.
#include "platform/scenery/scenery_classes.h"

#include "platform/engine/reflection.h"
#include "platform/scenery/ground_palette.h"
#include "platform/scenery/scenery.h"

namespace platform {

void registerSceneryClasses() {
  STUNTDRIVE_REGISTER(Scenery);
  STUNTDRIVE_REGISTER(GroundPalette);
}

}  // namespace platform
