// SPDX-License-Identifier: MIT
// Every class of the panel hooks that a scene may name, in one list: a class left out is one
// the scene loader does not know, and says so.
#include "hooks/hooks_classes.h"

#include "platform/engine/reflection.h"

void registerHooksClasses() {
  STUNTDRIVE_REGISTER(GamePlayAds);
  STUNTDRIVE_REGISTER(BannerHide);
  STUNTDRIVE_REGISTER(SoundController);
}
