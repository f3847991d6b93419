// SPDX-License-Identifier: MIT
// What the level-end panels pay and show: the coin bonus, the revealed score total and the
// chosen level's entry of a per-level list. Each acts once, when its object first starts.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/ui/text.h"

class CompleteStars : public platform::Behaviour {
 public:
  std::int32_t bonusCoins = 0;
  // Scene field "_CompleteLvlCoins" (the member avoids a name the language reserves).
  platform::Handle<platform::Text> CompleteLvlCoins_;

 protected:
  void onStart() override;
};

class TextShowing : public platform::Behaviour {
 public:
  platform::Handle<platform::Text> TIME, SAVEPOINTS, NOCRASH, TOTAL;
  platform::Handle<platform::SceneObject> Text1, Text2, Text3, Text4;
  std::int32_t Time = 0;
  std::int32_t savepoint = 0;
  std::int32_t Nocrash = 0;
  std::int32_t total = 0;

  platform::Sequence StartShowing();

 protected:
  void onStart() override;
};

class LevelCompAnalyticss : public platform::Behaviour {
 public:
  std::vector<platform::Handle<platform::SceneObject>> Levels;  // entry k: level k + 1

 protected:
  void onStart() override;
};
