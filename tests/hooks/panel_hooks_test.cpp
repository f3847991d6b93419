// SPDX-License-Identifier: MIT
// The panel hooks on panels shown and hidden, with the ads service online, offline and absent.
#include "hooks/panel_hooks.h"

#include <gtest/gtest.h>

#include "platform/ads/ad_service.h"
#include "platform/audio/audio_service.h"
#include "tests/support/test_world.h"

using platform::SceneObject;
using testing_support::TestWorld;

namespace {

// A hook is tested by showing and hiding the panel it sits on and reading the effect back from the
// ad and audio services of the test's own world. Each test builds its panels through the helper
// below, then drives them with setActive alone, as the hooks react to nothing else here. The world
// is declared before the two references because they are initialised from it.
struct Panels : testing::Test {
  TestWorld w;
  platform::AdService& ads = w.host().ads();
  platform::AudioService& audio = w.host().audio();

  // Puts the object to sleep before the hook is added, so the hook's first showing is the test's
  // own setActive(true) and counts start from zero.
  template <class Hook>
  SceneObject& panel(const char* name) {
    SceneObject& p = w.object(name);
    p.setActive(false);
    p.addComponent<Hook>();
    return p;
  }
};

TEST_F(Panels, GamePlayAdsOnlineShowsBothBannersAndAnInterstitialAndHidesBoth) {
  SceneObject& p = panel<GamePlayAds>("Pause");
  p.setActive(true);
  EXPECT_TRUE(ads.topBannerShown());
  EXPECT_TRUE(ads.largeBannerShown());
  EXPECT_EQ(ads.interstitialsShown(), 1);
  p.setActive(false);
  EXPECT_FALSE(ads.topBannerShown());
  EXPECT_FALSE(ads.largeBannerShown());
  p.setActive(true);  // shown again: fresh banners and one more attempt
  EXPECT_TRUE(ads.topBannerShown());
  EXPECT_EQ(ads.interstitialsShown(), 2);
}

// Adding the two counters checks the primary interstitial and its fullscreen fallback together:
// neither may appear.
TEST_F(Panels, GamePlayAdsOfflineShowsNothing) {
  ads.setOnline(false);
  SceneObject& p = panel<GamePlayAds>("Pause");
  p.setActive(true);
  p.setActive(false);
  EXPECT_FALSE(ads.topBannerShown());
  EXPECT_FALSE(ads.largeBannerShown());
  EXPECT_EQ(ads.interstitialsShown() + ads.fullscreensShown(), 0);
}

// BannerHide goes first so that the zero counts belong to it alone; the single fullscreen
// afterwards can then only come from GamePlayAds.
TEST_F(Panels, WithoutPrimaryInterstitialGamePlayAdsFallsBackBannerHideDoesNot) {
  ads.setInterstitialAvailable(false);
  ads.setFullscreenAvailable(true);
  panel<BannerHide>("Settings").setActive(true);
  EXPECT_EQ(ads.fullscreensShown(), 0);
  EXPECT_EQ(ads.interstitialsShown(), 0);
  panel<GamePlayAds>("Pause").setActive(true);
  EXPECT_EQ(ads.fullscreensShown(), 1);
}

// Both banners are raised by hand, since this hook shows none itself and there would be nothing to
// take down.
TEST_F(Panels, HidingBannerHideLeavesTheLargeBannerUp) {
  ads.ShowTopBanner();
  ads.ShowLargeBanner();
  SceneObject& p = panel<BannerHide>("Settings");
  p.setActive(true);
  EXPECT_TRUE(ads.topBannerShown()) << "no banner is touched when it is shown";
  EXPECT_EQ(ads.interstitialsShown(), 1);
  p.setActive(false);
  EXPECT_FALSE(ads.topBannerShown());
  EXPECT_TRUE(ads.largeBannerShown());
}

TEST_F(Panels, AdHooksWithoutAnAdsServiceDoNothing) {
  // Only the world's pointer is cleared. The fixture's reference still reaches the service, which
  // is how the test sees that no call got through.
  w.world().services().ads = nullptr;
  SceneObject& a = panel<GamePlayAds>("Pause");
  SceneObject& b = panel<BannerHide>("Settings");
  a.setActive(true);
  b.setActive(true);
  a.setActive(false);
  b.setActive(false);
  EXPECT_FALSE(ads.topBannerShown());
  EXPECT_EQ(ads.interstitialsShown(), 0);
}

// Hiding B clears the pause although A, which also asked for it, is still shown.
TEST_F(Panels, OneSoundControllerHiddenResumesAudioWhileAnotherIsStillShown) {
  SceneObject& a = panel<SoundController>("A");
  SceneObject& b = panel<SoundController>("B");
  a.setActive(true);
  EXPECT_TRUE(audio.paused);
  b.setActive(true);
  b.setActive(false);
  EXPECT_FALSE(audio.paused) << "one flag, not a count";
  EXPECT_TRUE(a.activeSelf());
}

TEST_F(Panels, SoundControllerLeavesTheVolumeAlone) {
  // Starting muted shows that resuming clears the pause flag without writing a volume.
  audio.volume = 0.0f;
  SceneObject& p = panel<SoundController>("A");
  p.setActive(true);
  p.setActive(false);
  EXPECT_EQ(audio.volume, 0.0f);
  EXPECT_FALSE(audio.paused);
}

}  // namespace
