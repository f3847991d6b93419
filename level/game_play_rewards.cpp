// SPDX-License-Identifier: MIT
// The rewarded level skip: a rewarded video watched to its end opens and starts the next level.
#include <limits>

#include "level/checkpoint_controller.h"
#include "level/game_play.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"
#include "state/selection.h"

namespace {
constexpr const char* kPlacement = "rewardedVideo";
constexpr int kMenuScene = 1;
}  // namespace

void GamePlay::callRewards() {
  click();
  ShowRewarded();
}

void GamePlay::ShowRewarded() {
  platform::AdService* ads = services().ads;
  if (!ads || !ads->IsRewardedReady(kPlacement)) return;
  // The video ends in real time, possibly after this scene is gone: the result goes to the
  // controller only while it still exists.
  ads->PlayRewarded(kPlacement, [self = platform::Handle<GamePlay>(this)](
                                    platform::AdService::RewardResult result) {
    if (GamePlay* g = self.get()) g->RewardedVideoEvent(result);
  });
  if (platform::AdService* again = services().ads) again->LoadRewarded(kPlacement);
}

void GamePlay::RewardedVideoEvent(platform::AdService::RewardResult result) {
  if (result != platform::AdService::RewardResult::Finished) return;
  const std::int32_t level = MainMenuSelection::levelNo;
  // A level number set from outside (a scenario) may be INT_MAX: no level opens past it.
  if (level < std::numeric_limits<std::int32_t>::max() && save().get(keys::levels) < level + 1)
    save().set(keys::levels, level + 1);
  // A skipped level was never finished: its save point must not follow the player.
  isCheck = false;
  CheckpointController::isCheckpoint = false;
  if (level <= 19) {
    MainMenuSelection::levelNo = level + 1;
    reloadLevel();
  } else if (level == 20) {
    world().requestLoad(kMenuScene);
  }
}
