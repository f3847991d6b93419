// SPDX-License-Identifier: MIT
// Rewarded video for coins, and the one-per-run rule of the ads object.
#include "frontend/rewarded_coins.h"

#include "platform/ads/ad_service.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"

void RewardedCoins::onWake() {
  // The menu scene holds the ads object and the menu is loaded more than once a run: the copy
  // kept from the first visit serves, later copies remove themselves.
  if (Instance && Instance.get() != this) {
    world().destroy(object());
    return;
  }
  Instance = this;
}

void RewardedCoins::ShowRewardedForCoins() {
  platform::AdService* ads = services().ads;
  if (!ads || !ads->IsRewardedReady(kPlacement)) return;
  // The video ends frames later; the handle keeps a gone behaviour from being called.
  const platform::Handle<RewardedCoins> self(this);
  ads->PlayRewarded(kPlacement, [self](platform::AdService::RewardResult result) {
    RewardedCoins* me = self.get();
    if (!me || result != platform::AdService::RewardResult::Finished) return;
    me->save().set(keys::coins, me->save().get(keys::coins) + kReward);
  });
  ads->LoadRewarded(kPlacement);
}

STUNTDRIVE_REFLECT(RewardedCoins) {
  r.operation("ShowRewardedForCoins", &RewardedCoins::ShowRewardedForCoins);
}
