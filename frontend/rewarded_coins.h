// SPDX-License-Identifier: MIT
// The free-coins reward: plays the rewarded video and credits 1000 coins when it is watched to
// the end. It sits on the run-long ads object, so a video that ends after a scene load still
// pays; one copy lives per run (a second menu visit's copy removes itself).
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/object_id.h"

class RewardedCoins : public platform::Behaviour {
 public:
  static constexpr const char* kPlacement = "rewardedVideo";
  static constexpr int kReward = 1000;

  // The copy that serves this run; cleared when its object goes.
  static inline platform::Handle<RewardedCoins> Instance;

  void ShowRewardedForCoins();

 protected:
  void onWake() override;
};
