// SPDX-License-Identifier: MIT
// The first-ending-wins latch of a level, kept by the player's car for its scene's lifetime.
#include "level/level_ending.h"

#include "level/player_script.h"

bool LevelEnding::claim(LevelEnd how) {
  if (how_ == LevelEnd::None) how_ = how;
  return how_ == how;
}

LevelEnding* currentLevelEnding() {
  PlayerScript* p = PlayerScript::Instance.get();
  return p ? &p->ending : nullptr;
}

bool levelHasEnded() {
  const LevelEnding* e = currentLevelEnding();
  return e && e->ended();
}
