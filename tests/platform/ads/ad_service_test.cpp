// SPDX-License-Identifier: MIT
// The local ad networks: what is shown online and offline, interstitial fallbacks, banners,
// and the rewarded video's timing and scripted results.
#include "platform/ads/ad_service.h"

#include <gtest/gtest.h>

#include <vector>

using platform::AdService;
using Result = AdService::RewardResult;

namespace {

// One simulated frame at 60 per second. The tests hand the service time only through advance(), so
// no test waits on a real clock.
constexpr double kFrame = 1.0 / 60;

// Turns seconds into whole frames, rounding to the nearest: 1.1 s gives 66 calls and 0.05 s gives
// 3. Without the added 0.5, a product landing just under a whole number would lose a frame and
// shift the timing checks below.
void run(AdService& ads, double seconds) {
  for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) ads.advance(kFrame);
}

TEST(AdService, OfflineShowsNothingAndNeverCallsBackLate) {
  AdService ads;
  ads.setOnline(false);
  ads.ShowTopBanner();
  ads.ShowLargeBanner();
  ads.ShowPrimaryInterstitial();
  ads.ShowAnyInterstitial();
  EXPECT_FALSE(ads.topBannerShown());
  EXPECT_FALSE(ads.largeBannerShown());
  EXPECT_EQ(ads.interstitialsShown(), 0);
  EXPECT_EQ(ads.fullscreensShown(), 0);
  EXPECT_FALSE(ads.IsRewardedReady("rewardedVideo"));
  std::vector<Result> results;
  ads.PlayRewarded("rewardedVideo", [&](Result r) { results.push_back(r); });
  // Nothing waits: the caller hears at once that there was nothing to play.
  ASSERT_EQ(results, std::vector<Result>{Result::Failed});
  // Six seconds is longer than a five-second video, so a callback that was merely postponed would
  // turn up here as a second result.
  run(ads, 6);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(ads.rewardedShown(), 0);
}

TEST(AdService, BannersShowHideAndHidingANeverShownBannerDoesNothing) {
  AdService ads;
  // Hiding comes first on purpose: with no banner requested yet, it must neither fail nor leave a
  // state that blocks the later show calls.
  ads.HideTopBanner();
  ads.HideLargeBanner();
  EXPECT_FALSE(ads.topBannerShown());
  ads.ShowTopBanner();
  ads.ShowLargeBanner();
  EXPECT_TRUE(ads.topBannerShown());
  EXPECT_TRUE(ads.largeBannerShown());
  ads.HideTopBanner();
  EXPECT_FALSE(ads.topBannerShown());
  EXPECT_TRUE(ads.largeBannerShown()) << "each banner is hidden on its own";
  EXPECT_FLOAT_EQ(ads.settings().largeBannerSize.x, 280.0f);
  EXPECT_FLOAT_EQ(ads.settings().largeBannerSize.y, 250.0f);
}

TEST(AdService, BannerShowsOnceLoadedWithoutHoldingTheCaller) {
  AdService ads;
  ads.settings().loadDelay = 1.0;
  ads.ShowTopBanner();
  EXPECT_FALSE(ads.topBannerShown());
  // 30 frames reach 0.5 s, still inside the one-second load; the 36 that follow bring the total to
  // 1.1 s, past it.
  run(ads, 0.5);
  EXPECT_FALSE(ads.topBannerShown());
  run(ads, 0.6);
  EXPECT_TRUE(ads.topBannerShown());
  // A new request discards the shown banner; the fresh one shows once it has loaded.
  ads.ShowTopBanner();
  EXPECT_FALSE(ads.topBannerShown());
  run(ads, 1.1);
  EXPECT_TRUE(ads.topBannerShown());
}

struct InterstitialCase {
  // Used as the suffix of the generated test's name, so it must be unique and keep to letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  bool primary, secondary;
  int primaryOnly[2];  // interstitials, full-screens after ShowPrimaryInterstitial
  int any[2];          // after ShowAnyInterstitial
};

class Interstitials : public testing::TestWithParam<InterstitialCase> {};

TEST_P(Interstitials, PrimaryNeverFallsBackAnyDoes) {
  const auto& c = GetParam();
  // Two services with the same readiness, one for each kind of request. On a single one, the first
  // call would use up its interstitial and spoil the counts for the second.
  AdService a, b;
  for (AdService* s : {&a, &b}) {
    s->setInterstitialAvailable(c.primary);
    s->setFullscreenAvailable(c.secondary);
  }
  a.ShowPrimaryInterstitial();
  EXPECT_EQ(a.interstitialsShown(), c.primaryOnly[0]);
  EXPECT_EQ(a.fullscreensShown(), c.primaryOnly[1]);
  b.ShowAnyInterstitial();
  EXPECT_EQ(b.interstitialsShown(), c.any[0]);
  EXPECT_EQ(b.fullscreensShown(), c.any[1]);
}

// The rows differ only where the primary is missing. With secondaryOnly, the primary request shows
// nothing, {0, 0}, while the any request falls back to one full-screen, {0, 1}. With both ready,
// the any request still shows just the interstitial, {1, 0}.
INSTANTIATE_TEST_SUITE_P(
    Readiness, Interstitials,
    testing::Values(InterstitialCase{"both", true, true, {1, 0}, {1, 0}},
                    InterstitialCase{"secondaryOnly", false, true, {0, 0}, {0, 1}},
                    InterstitialCase{"primaryOnly", true, false, {1, 0}, {1, 0}},
                    InterstitialCase{"none", false, false, {0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdService, ShownInterstitialIsUsedUpAndTheNextOneRequested) {
  AdService ads;
  // The delay is set after construction and the first show still succeeds at once, so it is the
  // replacement requested by that show that has to wait the two seconds.
  ads.settings().loadDelay = 2.0;
  ads.ShowPrimaryInterstitial();
  ads.ShowPrimaryInterstitial();
  EXPECT_EQ(ads.interstitialsShown(), 1) << "the second one has not loaded yet";
  run(ads, 2.1);
  ads.ShowPrimaryInterstitial();
  EXPECT_EQ(ads.interstitialsShown(), 2);
}

TEST(AdService, RewardedVideoEndsAfterFiveRealSecondsWithItsScriptedResult) {
  // A new service for each result, so the script, the loaded video and the shown count start
  // afresh on each pass.
  for (Result want : {Result::Finished, Result::Skipped, Result::Failed}) {
    AdService ads;
    ads.setNextRewardResult(want);
    ASSERT_TRUE(ads.IsRewardedReady("rewardedVideo"));
    std::vector<Result> got;
    ads.PlayRewarded("rewardedVideo", [&](Result r) { got.push_back(r); });
    EXPECT_TRUE(ads.rewardedPlaying());
    EXPECT_FALSE(ads.IsRewardedReady("rewardedVideo")) << "one video at a time";
    // 4.95 s is 297 frames and the 0.05 s below adds 3, making 300 frames, or five seconds. The
    // result must arrive within those last three frames and not before.
    run(ads, 4.95);
    EXPECT_TRUE(got.empty());
    run(ads, 0.05);
    ASSERT_EQ(got, std::vector<Result>{want});
    EXPECT_EQ(ads.rewardedShown(), 1);
    EXPECT_EQ(ads.lastRewardedPlacement(), "rewardedVideo");
  }
}

TEST(AdService, ScriptedResultHoldsForOneVideoThenTheyFinishAgain) {
  AdService ads;
  ads.setNextRewardResult(Result::Skipped);
  std::vector<Result> got;
  auto record = [&](Result r) { got.push_back(r); };
  ads.PlayRewarded("rewardedVideo", record);
  run(ads, 5);
  // The first video is used up, so another must be loaded before the second play. With the default
  // settings the load is complete at once and needs no frames in between.
  ads.LoadRewarded("rewardedVideo");
  ads.PlayRewarded("rewardedVideo", record);
  run(ads, 5);
  EXPECT_EQ(got, (std::vector<Result>{Result::Skipped, Result::Finished}));
}

TEST(AdService, PlayerSkipEndsTheVideoAtOnce) {
  AdService ads;
  std::vector<Result> got;
  ads.PlayRewarded("rewardedVideo", [&](Result r) { got.push_back(r); });
  run(ads, 1);
  // The callback runs inside this call: the result is checked before time advances again.
  ads.skipRewarded();
  EXPECT_EQ(got, std::vector<Result>{Result::Skipped});
  // Carries the clock to 6 s, past the point where the video would have ended by itself, so an end
  // timer left running would add a second result.
  run(ads, 5);
  EXPECT_EQ(got.size(), 1u);
}

TEST(AdService, RewardedReadinessFollowsLoadsAndTheScript) {
  AdService ads;
  ads.setRewardedAvailable(false);
  EXPECT_FALSE(ads.IsRewardedReady("rewardedVideo"));
  ads.LoadRewarded("rewardedVideo");
  EXPECT_FALSE(ads.IsRewardedReady("rewardedVideo")) << "the network has nothing to give";
  // Readiness comes back with the script alone, without another load. After a play the script is
  // not enough: the video has been used up and LoadRewarded has to be called again.
  ads.setRewardedAvailable(true);
  EXPECT_TRUE(ads.IsRewardedReady("rewardedVideo"));
  // A null callback is allowed: the video still runs its five seconds and is used up, with nobody
  // told.
  ads.PlayRewarded("rewardedVideo", nullptr);
  run(ads, 5);
  EXPECT_FALSE(ads.IsRewardedReady("rewardedVideo")) << "used up until the next load";
  ads.LoadRewarded("rewardedVideo");
  EXPECT_TRUE(ads.IsRewardedReady("rewardedVideo"));
}

TEST(AdService, RequestMadeOfflineLoadsWhenTheConnectionReturns) {
  AdService ads;
  ads.settings().loadDelay = 1.0;
  ads.ShowPrimaryInterstitial();  // uses the loaded one, requests the next
  ads.setOnline(false);
  // Three seconds offline exceed the one-second delay, yet they don't count towards the load: the
  // show right after reconnecting finds nothing. Only the 1.1 s spent online afterwards make the
  // next interstitial ready.
  run(ads, 3);
  ads.setOnline(true);
  ads.ShowPrimaryInterstitial();
  EXPECT_EQ(ads.interstitialsShown(), 1);
  run(ads, 1.1);
  ads.ShowPrimaryInterstitial();
  EXPECT_EQ(ads.interstitialsShown(), 2);
}

}  // namespace
