// SPDX-License-Identifier: MIT
// The local test networks behind the ad operations.
#include "platform/ads/ad_service.h"

#include <utility>

namespace platform {

void AdService::request(Slot& s) {
  if (s.loaded || s.loading) return;
  if (settings_.loadDelay <= 0.0 && online_) {
    s.loaded = s.available;
    return;
  }
  s.loading = true;
  s.wait = settings_.loadDelay;
}

bool AdService::consume(Slot& s) {
  if (!online_ || !s.loaded) return false;
  s.loaded = false;
  return true;
}

void AdService::tick(Slot& s, double dt, bool online) {
  // A request made offline goes out when the connection comes back.
  if (!s.loading || !online) return;
  s.wait -= dt;
  if (s.wait > 0.0) return;
  s.loading = false;
  s.loaded = s.available;
}

void AdService::showBanner(Banner& b) {
  if (!online_) return;
  // The earlier banner is discarded and a fresh one requested; it shows once it has loaded.
  b.exists = true;
  b.visible = true;
  b.wait = settings_.loadDelay;
}

void AdService::ShowTopBanner() { showBanner(top_); }
void AdService::ShowLargeBanner() { showBanner(large_); }
void AdService::HideTopBanner() { top_.visible = false; }
void AdService::HideLargeBanner() { large_.visible = false; }

void AdService::ShowPrimaryInterstitial() {
  if (consume(interstitial_)) ++interstitials_;
  request(interstitial_);
}

void AdService::ShowAnyInterstitial() {
  if (consume(interstitial_)) {
    ++interstitials_;
  } else if (consume(fullscreen_)) {
    ++fullscreens_;
    request(fullscreen_);
  }
  request(interstitial_);
}

void AdService::LoadRewarded(const std::string&) { request(rewardedSlot_); }

bool AdService::IsRewardedReady(const std::string&) const {
  return online_ && rewardedSlot_.loaded && !playing_;
}

void AdService::PlayRewarded(const std::string& placement, RewardCallback done) {
  if (playing_ || !consume(rewardedSlot_)) {
    if (done) done(RewardResult::Failed);
    return;
  }
  ++rewarded_;
  lastPlacement_ = placement;
  // A callback that does nothing still marks the video as playing.
  playing_ = done ? std::move(done) : RewardCallback([](RewardResult) {});
  playLeft_ = settings_.rewardedLength;
}

void AdService::skipRewarded() {
  if (playing_) endRewarded(RewardResult::Skipped);
}

void AdService::endRewarded(RewardResult result) {
  // Cleared before the call, so the callback may play the next video.
  RewardCallback done = std::exchange(playing_, nullptr);
  nextResult_ = RewardResult::Finished;
  done(result);
}

void AdService::setOnline(bool online) {
  online_ = online;
  if (!online) return;
  request(interstitial_);
  request(fullscreen_);
}

void AdService::setInterstitialAvailable(bool ready) { interstitial_ = Slot{ready, ready}; }
void AdService::setFullscreenAvailable(bool ready) { fullscreen_ = Slot{ready, ready}; }
void AdService::setRewardedAvailable(bool ready) { rewardedSlot_ = Slot{ready, ready}; }

void AdService::advance(double dt) {
  tick(interstitial_, dt, online_);
  tick(fullscreen_, dt, online_);
  tick(rewardedSlot_, dt, online_);
  if (top_.wait > 0.0) top_.wait -= dt;
  if (large_.wait > 0.0) large_.wait -= dt;
  if (playing_) {
    playLeft_ -= dt;
    // A small tolerance so that 5 s of 1/60 s frames end on the 300th frame.
    if (playLeft_ <= 1e-9) endRewarded(nextResult_);
  }
}

}  // namespace platform
