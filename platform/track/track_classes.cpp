// SPDX-License-Identifier: MIT
// Every class of the track that a scene may name, in one list: a class left out is one
// the scene loader does not know, and says so.
#include "platform/track/track_classes.h"

#include "platform/engine/reflection.h"

namespace platform {

void registerTrackClasses() {
  STUNTDRIVE_REGISTER(Track);
  STUNTDRIVE_REGISTER(Terrain);
}

}  // namespace platform
