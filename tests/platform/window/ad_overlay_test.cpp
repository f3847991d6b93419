// SPDX-License-Identifier: MIT
// The test ads' cards in the window: what covers the game and who gets a press.
#include "platform/window/ad_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/ad_service.h"

using platform::AdOverlay;
using platform::AdService;

namespace {

struct Recorded {
  std::vector<std::string> labels;
  platform::Painter painter() {
    platform::Painter p;
    p.fill = [](const platform::Widget::Rect&, glm::vec4) {};
    p.label = [this](const std::string& s, int, const platform::Widget::Rect&, glm::vec4) {
      labels.push_back(s);
    };
    return p;
  }
  bool has(const std::string& s) const {
    for (const auto& l : labels)
      if (l == s) return true;
    return false;
  }
};

constexpr glm::vec2 kSkip{1175.0f, 665.0f};
constexpr glm::vec2 kMiddle{640.0f, 360.0f};

TEST(AdOverlay, ARewardedVideoTakesEveryPressAndOnlySkipEndsIt) {
  AdService ads;
  AdOverlay overlay;
  std::vector<AdService::RewardResult> results;
  ads.PlayRewarded("rewardedVideo", [&](AdService::RewardResult r) { results.push_back(r); });
  ASSERT_TRUE(ads.rewardedPlaying());
  Recorded frame;
  overlay.draw(ads, 0.016, frame.painter());
  EXPECT_TRUE(frame.has("SKIP"));
  EXPECT_TRUE(overlay.press(ads, kMiddle)) << "the game under the video gets no press";
  EXPECT_TRUE(ads.rewardedPlaying());
  EXPECT_TRUE(overlay.press(ads, kSkip));
  EXPECT_FALSE(ads.rewardedPlaying());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], AdService::RewardResult::Skipped);
  EXPECT_FALSE(overlay.press(ads, kMiddle)) << "with no ad up, presses are the game's";
}

TEST(AdOverlay, AnInterstitialCardShowsUntilTappedOrItsTimeIsUp) {
  AdService ads;
  AdOverlay overlay;
  ads.ShowPrimaryInterstitial();
  Recorded first;
  overlay.draw(ads, 0.016, first.painter());
  EXPECT_TRUE(first.has("TEST INTERSTITIAL"));
  EXPECT_TRUE(overlay.press(ads, kMiddle));
  Recorded after;
  overlay.draw(ads, 0.016, after.painter());
  EXPECT_FALSE(after.has("TEST INTERSTITIAL"));

  ads.ShowAnyInterstitial();
  Recorded again;
  overlay.draw(ads, AdOverlay::kInterstitialSeconds + 0.1, again.painter());
  Recorded gone;
  overlay.draw(ads, 0.016, gone.painter());
  EXPECT_FALSE(gone.has("TEST INTERSTITIAL"));
}

// Without a pointer: while a card or a video covers the game it says so, and dismissing it
// closes the card or skips the video.
TEST(AdOverlay, TheKeyboardsWayPastACoveringAd) {
  AdService ads;
  AdOverlay overlay;
  Recorded frame;
  EXPECT_FALSE(overlay.covering(ads));
  ads.ShowPrimaryInterstitial();
  overlay.draw(ads, 0.016, frame.painter());
  EXPECT_TRUE(overlay.covering(ads));
  overlay.dismiss(ads);
  EXPECT_FALSE(overlay.covering(ads));
  std::vector<AdService::RewardResult> results;
  ads.PlayRewarded("rewardedVideo", [&](AdService::RewardResult r) { results.push_back(r); });
  EXPECT_TRUE(overlay.covering(ads));
  overlay.dismiss(ads);
  EXPECT_FALSE(overlay.covering(ads));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], AdService::RewardResult::Skipped);
}

TEST(AdOverlay, BannersShowOnlyWhileTheServiceShowsThem) {
  AdService ads;
  AdOverlay overlay;
  ads.ShowTopBanner();
  ads.ShowLargeBanner();
  Recorded shown;
  overlay.draw(ads, 0.016, shown.painter());
  EXPECT_TRUE(shown.has("TEST BANNER"));
  EXPECT_TRUE(shown.has("TEST AD"));
  ads.HideTopBanner();
  Recorded later;
  overlay.draw(ads, 0.016, later.painter());
  EXPECT_FALSE(later.has("TEST BANNER"));
  EXPECT_TRUE(later.has("TEST AD"));
}

// On a wide window the skip button keeps to the top-right corner, where it is drawn; the old
// place in the middle of the screen is the video's, not a skip.
TEST(AdOverlay, OnAWideScreenSkipStaysInTheCorner) {
  AdService ads;
  AdOverlay overlay;
  overlay.screen = {2560.0f, 720.0f};
  ads.PlayRewarded("rewardedVideo", [](AdService::RewardResult) {});
  Recorded frame;
  overlay.draw(ads, 0.016, frame.painter());
  EXPECT_TRUE(overlay.press(ads, kSkip));
  EXPECT_TRUE(ads.rewardedPlaying());
  EXPECT_TRUE(overlay.press(ads, {2560.0f - 105.0f, 665.0f}));
  EXPECT_FALSE(ads.rewardedPlaying());
}

}  // namespace
