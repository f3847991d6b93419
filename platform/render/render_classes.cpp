// SPDX-License-Identifier: MIT
// Every class of the render components that a scene may name, in one list: a class left out is one
// the scene loader does not know, and says so.
#include "platform/render/render_classes.h"

#include "platform/engine/reflection.h"

namespace platform {

void registerRenderClasses() {
  STUNTDRIVE_REGISTER(MeshRenderer);
  STUNTDRIVE_REGISTER(Camera);
  STUNTDRIVE_REGISTER(Material);
  STUNTDRIVE_REGISTER(ParticleEmitter);
  STUNTDRIVE_REGISTER(Sky);
  STUNTDRIVE_REGISTER(AnimationPlayer);
}

}  // namespace platform
