// SPDX-License-Identifier: MIT
// The run-long ads service: two simulated networks that serve local test ads.
//
// Primary network: the standard banner at the top centre, the large banner at the bottom-right
// and interstitials. Secondary network: a default full-screen ad and rewarded videos. Nothing
// here reaches the internet; what a network "has" is a setting, so tests and scenarios can
// script readiness, the connection and how the next rewarded video ends.
//
// No call waits: a request that cannot be served at once is simply not shown. A rewarded video
// runs `rewardedLength` seconds of real (unscaled) time, so a paused game does not hold it,
// then its callback is told the result. Callbacks run from advance(), on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/world.h"

namespace platform {

class AdService : public WorldSystem {
 public:
  // What a rewarded video reports; the numbers are what callers compare against.
  enum class RewardResult : std::int32_t { Failed = 0, Skipped = 1, Finished = 2 };
  using RewardCallback = std::function<void(RewardResult)>;

  struct Settings {
    // Seconds of real time between a request and the ad being loaded; 0 loads at once.
    double loadDelay = 0.0;
    double rewardedLength = 5.0;
    glm::vec2 largeBannerSize{280.0f, 250.0f};
    // Identifiers of the app and its ad units; the local test networks only keep them.
    std::string appId = "local-test-app";
    std::string bannerUnit = "local-test-banner";
    std::string interstitialUnit = "local-test-interstitial";
    std::string rewardedUnit = "local-test-rewarded";
  };

  AdService() = default;
  explicit AdService(Settings settings) : settings_(std::move(settings)) {}

  // ---- the operations the game calls
  void ShowTopBanner();
  void HideTopBanner();
  void ShowLargeBanner();
  void HideLargeBanner();
  void ShowPrimaryInterstitial();
  void ShowAnyInterstitial();
  void LoadRewarded(const std::string& placement);
  bool IsRewardedReady(const std::string& placement) const;
  // Plays the rewarded video; `done` is told the result when it ends (at once, Failed, when
  // there is nothing to play).
  void PlayRewarded(const std::string& placement, RewardCallback done);

  // ---- settings and scripting (tests, scenarios, the window's skip button)
  Settings& settings() { return settings_; }
  void setOnline(bool online);
  bool online() const { return online_; }
  // Whether the network has an ad to give: ready loads one now, notready empties it and makes
  // requests come back empty until set ready again.
  void setInterstitialAvailable(bool ready);
  void setFullscreenAvailable(bool ready);
  void setRewardedAvailable(bool ready);
  // How the next rewarded video ends (afterwards they finish again).
  void setNextRewardResult(RewardResult result) { nextResult_ = result; }
  // The player skips the video that is playing: it ends now, skipped.
  void skipRewarded();

  // ---- what is on screen, and what was shown since the run began
  bool topBannerShown() const { return top_.shown(); }
  bool largeBannerShown() const { return large_.shown(); }
  bool rewardedPlaying() const { return static_cast<bool>(playing_); }
  double rewardedTimeLeft() const { return playing_ ? playLeft_ : 0.0; }
  std::int32_t interstitialsShown() const { return interstitials_; }
  std::int32_t fullscreensShown() const { return fullscreens_; }
  std::int32_t rewardedShown() const { return rewarded_; }
  const std::string& lastRewardedPlacement() const { return lastPlacement_; }

  // Runs loads and the playing video forward by real seconds.
  void advance(double realSeconds);
  void frameStart(World& world) override { advance(world.time().unscaledDeltaTime); }

 private:
  // An ad slot of a network: loaded, or loading (its delay counting down), or empty.
  struct Slot {
    bool available = true;  // the network has ads to give
    bool loaded = false;
    bool loading = false;
    double wait = 0.0;
  };
  struct Banner {
    bool exists = false;
    bool visible = false;
    double wait = 0.0;  // until it has loaded
    bool shown() const { return exists && visible && wait <= 0.0; }
  };

  void request(Slot& s);
  // Shows the slot's ad if loaded; true when shown.
  bool consume(Slot& s);
  void showBanner(Banner& b);
  static void tick(Slot& s, double dt, bool online);
  void endRewarded(RewardResult result);

  Settings settings_;
  bool online_ = true;
  Slot interstitial_{true, true};
  Slot fullscreen_{true, true};
  Slot rewardedSlot_{true, true};
  Banner top_, large_;
  RewardCallback playing_;
  double playLeft_ = 0.0;
  RewardResult nextResult_ = RewardResult::Finished;
  std::int32_t interstitials_ = 0, fullscreens_ = 0, rewarded_ = 0;
  std::string lastPlacement_;
};

}  // namespace platform
