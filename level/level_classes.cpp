// SPDX-License-Identifier: MIT
// Every class of the level's rules, HUD and end panels that a scene may name, in one list: a class
// left out is one the scene loader does not know, and says so.
#include "level/level_classes.h"

#include "level/checkpoint_controller.h"
#include "level/game_play.h"
#include "platform/engine/reflection.h"

void registerLevelClasses() {
  STUNTDRIVE_REGISTER(Autopilot);
  STUNTDRIVE_REGISTER(CameraChange);
  STUNTDRIVE_REGISTER(CarReset);
  STUNTDRIVE_REGISTER(CarSelection);
  STUNTDRIVE_REGISTER(CheckpointController);
  STUNTDRIVE_REGISTER(GamePlay);
  STUNTDRIVE_REGISTER(GhostCar);
  STUNTDRIVE_REGISTER(GhostRecorder);
  STUNTDRIVE_REGISTER(CompleteStars);
  STUNTDRIVE_REGISTER(TextShowing);
  STUNTDRIVE_REGISTER(LevelCompAnalyticss);
  STUNTDRIVE_REGISTER(LevelLock);
  STUNTDRIVE_REGISTER(LevelMedals);
  STUNTDRIVE_REGISTER(LevelMusic);
  STUNTDRIVE_REGISTER(LevelSeletion);
  STUNTDRIVE_REGISTER(LifeLostCue);
  STUNTDRIVE_REGISTER(StuntResult);
  STUNTDRIVE_REGISTER(StuntScore);
  STUNTDRIVE_REGISTER(OverturnWatch);
  STUNTDRIVE_REGISTER(PadsUnderPanels);
  STUNTDRIVE_REGISTER(PlayerPosition);
  STUNTDRIVE_REGISTER(PlayerScript);
  STUNTDRIVE_REGISTER(ReplayPlayback);
  STUNTDRIVE_REGISTER(RunClock);
  STUNTDRIVE_REGISTER(RunResult);
  STUNTDRIVE_REGISTER(StartPointsAnim);
  STUNTDRIVE_REGISTER(StartPoints2Anim);
  STUNTDRIVE_REGISTER(StartPoints3Anim);
  STUNTDRIVE_REGISTER(StartPoints4Anim);
  STUNTDRIVE_REGISTER(TimerTest);

  auto& r = platform::Registry::instance();
  r.addStatic("CheckpointController", "isCheckpoint", &CheckpointController::isCheckpoint);
  r.addStatic("CheckpointController", "Pos", &CheckpointController::Pos);
  r.addStatic("CheckpointController", "Rot", &CheckpointController::Rot);
  r.addStatic("GamePlay", "isCheck", &GamePlay::isCheck);
}
