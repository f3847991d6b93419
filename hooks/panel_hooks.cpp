// SPDX-License-Identifier: MIT
// The panel hooks' reactions to their panel being shown and hidden.
#include "hooks/panel_hooks.h"

#include "platform/ads/ad_service.h"
#include "platform/audio/audio_service.h"
#include "platform/engine/reflection.h"

void GamePlayAds::onEnable() {
  if (platform::AdService* ads = services().ads) {
    ads->ShowTopBanner();
    ads->ShowLargeBanner();
    ads->ShowAnyInterstitial();
  }
}

void GamePlayAds::onDisable() {
  if (platform::AdService* ads = services().ads) {
    ads->HideLargeBanner();
    ads->HideTopBanner();
  }
}

void BannerHide::onEnable() {
  if (platform::AdService* ads = services().ads) ads->ShowPrimaryInterstitial();
}

// The large banner stays up.
void BannerHide::onDisable() {
  if (platform::AdService* ads = services().ads) ads->HideTopBanner();
}

void SoundController::onEnable() {
  if (platform::AudioService* audio = services().audio) audio->paused = true;
}

// Clears the one flag even if another paused panel is still shown: the flag is not counted.
void SoundController::onDisable() {
  if (platform::AudioService* audio = services().audio) audio->paused = false;
}

STUNTDRIVE_REFLECT(GamePlayAds) {}
STUNTDRIVE_REFLECT(BannerHide) {}
STUNTDRIVE_REFLECT(SoundController) {}
