// SPDX-License-Identifier: MIT
// Every class of the moving props and set pieces that a scene may name, in one list: a class left
// out is one the scene loader does not know, and says so.
#include "props/props_classes.h"

#include "platform/engine/reflection.h"

void registerPropsClasses() {
  STUNTDRIVE_REGISTER(camera_follow);
  STUNTDRIVE_REGISTER(CarAnimOn);
  STUNTDRIVE_REGISTER(DumbleRotated);
  STUNTDRIVE_REGISTER(DumbleRotated1);
  STUNTDRIVE_REGISTER(FanPhysiceBased);
  STUNTDRIVE_REGISTER(FanPhysiceBased1);
  STUNTDRIVE_REGISTER(LvlsAnimOn);
  STUNTDRIVE_REGISTER(LvlsAnimScripts);
  STUNTDRIVE_REGISTER(LvlsNitroEnable);
  STUNTDRIVE_REGISTER(MovingArrows);
  STUNTDRIVE_REGISTER(MovingTextures);
  STUNTDRIVE_REGISTER(MovingTextures_2);
  STUNTDRIVE_REGISTER(playerscript1);
  STUNTDRIVE_REGISTER(positionParticles);
  STUNTDRIVE_REGISTER(Rotate1);
  STUNTDRIVE_REGISTER(Rotate2);
  STUNTDRIVE_REGISTER(RotateCheckpoint);
  STUNTDRIVE_REGISTER(SkyboxRoataton);
  STUNTDRIVE_REGISTER(TransformFollower);
  STUNTDRIVE_REGISTER(WaterfallEnable);
}
