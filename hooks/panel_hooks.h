// SPDX-License-Identifier: MIT
// Field-less behaviours that give a panel its ad and audio behaviour while it is shown.
//
//   GamePlayAds      shown: top banner, large banner, an interstitial; hidden: both banners down
//   BannerHide       shown: the primary network's interstitial; hidden: the top banner down
//   SoundController  shown: every sound paused; hidden: the (single, uncounted) pause cleared
//
// The ad hooks do nothing when there is no ads service.
#pragma once

#include "platform/engine/behaviour.h"

class GamePlayAds : public platform::Behaviour {
 protected:
  void onEnable() override;
  void onDisable() override;
};

class BannerHide : public platform::Behaviour {
 protected:
  void onEnable() override;
  void onDisable() override;
};

class SoundController : public platform::Behaviour {
 protected:
  void onEnable() override;
  void onDisable() override;
};
