// SPDX-License-Identifier: MIT
// Every class of the bodies and colliders that a scene may name, in one list: a class left out is
// one the scene loader does not know, and says so.
#include "platform/physics/physics_classes.h"

#include "platform/engine/reflection.h"

namespace platform {

void registerPhysicsClasses() {
  STUNTDRIVE_REGISTER(Rigidbody);
  STUNTDRIVE_REGISTER(BoxCollider);
  STUNTDRIVE_REGISTER(SphereCollider);
  STUNTDRIVE_REGISTER(MeshCollider);
}

}  // namespace platform
