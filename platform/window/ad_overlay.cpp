// SPDX-License-Identifier: MIT
// Test ads drawn as plain cards; each says it is a test ad, so nobody mistakes it for one.
#include "platform/window/ad_overlay.h"

#include <cmath>

#include "platform/ads/ad_service.h"

namespace platform {

namespace {
// Paints test ads over the game and decides which presses belong to them. draw() compares the ad
// service's counters with the ones it saw last; a difference starts cardLeft_, which draw() runs
// down and press() or dismiss() sets to zero. The rewarded video's state stays in the service. It
// goes before the card in press() and dismiss(), and is painted last so that it lies on top.
const glm::vec4 kCard{0.96f, 0.96f, 0.92f, 1.0f};
const glm::vec4 kInk{0.15f, 0.15f, 0.2f, 1.0f};

Widget::Rect rect(float x0, float y0, float x1, float y1) {
  Widget::Rect r;
  r.min = {x0, y0};
  r.max = {x1, y1};
  return r;
}
}  // namespace

// Used for both drawing and hit testing, so the two cannot drift apart. On a 1280 x 720 screen it
// spans x 1100..1250 and y 640..690, the top right corner.
Widget::Rect AdOverlay::skipButton() const {
  return rect(screen.x - 180, screen.y - 80, screen.x - 30, screen.y - 30);
}

bool AdOverlay::press(AdService& ads, glm::vec2 at) {
  if (ads.rewardedPlaying()) {
    if (skipButton().contains(at)) ads.skipRewarded();
    return true;  // a playing video covers the game
  }
  if (cardLeft_ > 0.0) {
    cardLeft_ = 0.0;  // a tap closes the interstitial
    return true;
  }
  return false;
}

bool AdOverlay::covering(const AdService& ads) const {
  return ads.rewardedPlaying() || cardLeft_ > 0.0;
}

void AdOverlay::dismiss(AdService& ads) {
  if (ads.rewardedPlaying())
    ads.skipRewarded();
  else
    cardLeft_ = 0.0;
}

void AdOverlay::draw(const AdService& ads, double dt, const Painter& paint) {
  if (ads.topBannerShown()) {
    const Widget::Rect r = rect(screen.x / 2 - 160, screen.y - 50, screen.x / 2 + 160, screen.y);
    paint.fill(r, kCard);
    paint.label("TEST BANNER", 22, r, kInk);
  }
  if (ads.largeBannerShown()) {
    // The cast is there to call settings() on a const service; the size is only read.
    const glm::vec2 size = const_cast<AdService&>(ads).settings().largeBannerSize;
    const Widget::Rect r = rect(screen.x - size.x, 0, screen.x, size.y);
    paint.fill(r, kCard);
    paint.label("TEST AD", 28, r, kInk);
  }
  // Several ads counted between two draws still give one card with the full time.
  if (ads.interstitialsShown() != seenInterstitials_ ||
      ads.fullscreensShown() != seenFullscreens_) {
    seenInterstitials_ = ads.interstitialsShown();
    seenFullscreens_ = ads.fullscreensShown();
    cardLeft_ = kInterstitialSeconds;
  }
  if (cardLeft_ > 0.0) {
    // Time is taken off before painting, so a card with 0.01 s left is painted once more and then
    // gone.
    cardLeft_ -= dt;
    const Widget::Rect all = rect(0, 0, screen.x, screen.y);
    paint.fill(all, {0.0f, 0.0f, 0.0f, 0.85f});
    const glm::vec2 c = screen * 0.5f;
    paint.fill(rect(c.x - 300, c.y - 200, c.x + 300, c.y + 200), kCard);
    paint.label("TEST INTERSTITIAL", 40, rect(c.x - 300, c.y, c.x + 300, c.y + 80), kInk);
    paint.label("tap to close", 24, rect(c.x - 300, c.y - 80, c.x + 300, c.y - 30), kInk);
  }
  if (ads.rewardedPlaying()) {
    paint.fill(rect(0, 0, screen.x, screen.y), {0.05f, 0.05f, 0.08f, 1.0f});
    // Rounded up, so 0.2 s left still reads 1.
    const int left = static_cast<int>(std::ceil(ads.rewardedTimeLeft()));
    const float cy = screen.y * 0.5f;
    paint.label("TEST REWARDED VIDEO", 44, rect(0, cy + 20, screen.x, cy + 100), {1, 1, 1, 1});
    paint.label("reward in " + std::to_string(left) + " s", 30, rect(0, cy - 60, screen.x, cy),
                {1, 1, 1, 1});
    paint.fill(skipButton(), {0.3f, 0.3f, 0.35f, 1.0f});
    paint.label("SKIP", 26, skipButton(), {1, 1, 1, 1});
  }
}

}  // namespace platform
