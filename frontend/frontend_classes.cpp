// SPDX-License-Identifier: MIT
// Every class of the menu, the garage and the loading screens that a scene may name, in one list: a
// class left out is one the scene loader does not know, and says so.
#include "frontend/frontend_classes.h"

#include "platform/engine/reflection.h"

void registerFrontendClasses() {
  STUNTDRIVE_REGISTER(GarageFigures);
  STUNTDRIVE_REGISTER(LevelLockImages);
  STUNTDRIVE_REGISTER(LevelRecords);
  STUNTDRIVE_REGISTER(Loading1);
  STUNTDRIVE_REGISTER(Loading2);
  STUNTDRIVE_REGISTER(LoadingSplash1);
  STUNTDRIVE_REGISTER(MainMenu);
  STUNTDRIVE_REGISTER(RewardedCoins);
  STUNTDRIVE_REGISTER(ShowCarModel);
}
