// SPDX-License-Identifier: MIT
// What follows a lost life, and the paid continue from the level-failed panel: a put-back at
// the last save point for 20 coins, or a reload of the level.
#include "level/checkpoint_controller.h"
#include "level/game_play.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"

namespace {
constexpr std::int32_t kContinuePrice = 20;
}  // namespace

void GamePlay::SetPositionsOfPlayer__2() {
  const std::int32_t coins = save().get(keys::coins);
  if (coins >= kContinuePrice) {
    if (CheckpointController::isCheckpoint) {
      save().set(keys::cameraChecking, 1);
      save().set(keys::coins, coins - kContinuePrice);
      showObject(levelFailPanel, false);
      time().timeScale = 1.0;
      isCheck = true;
      startSequence(loadWaitMsg(), "loadWaitMsg");
      settlePlayersEngine(false);  // back on the road: the engine follows the car again
      if (CheckpointController* c = CheckpointController::Instance.get()) c->SetPositions();
    } else {
      showObject(levelFailPanel, false);
      time().timeScale = 1.0;
      isCheck = true;
      CheckpointController::isCheckpoint = false;
      startSequence(loadWaitMsg(), "loadWaitMsg");
      reloadLevel();
    }
  } else {
    startSequence(loadWaitMsg(), "loadWaitMsg");
    reloadLevel();
  }
}

void GamePlay::SetPositionsOfPlayer() {
  const std::int32_t coins = save().get(keys::coins);
  if (coins >= kContinuePrice) {
    if (CheckpointController::isCheckpoint) {
      save().set(keys::coins, coins - kContinuePrice);
      showObject(levelFailPanel, false);
      time().timeScale = 1.0;
      isCheck = true;
      CheckpointController::isCheckpoint = false;
      reloadLevel();
    } else {
      startSequence(load2(), "load2");
    }
  }
  if (save().get(keys::coins) < kContinuePrice) startSequence(loadMsg(), "loadMsg");
}
