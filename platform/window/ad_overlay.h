// SPDX-License-Identifier: MIT
// What the local test ads look like in the window: the banners where the networks place them,
// a short full-screen card for an interstitial, and the rewarded video's countdown with the
// player's skip button. Presses on an ad are the ad's; the game never sees them.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/ui/widget.h"

namespace platform {

class AdService;

struct Painter {
  std::function<void(const Widget::Rect&, glm::vec4)> fill;
  std::function<void(const std::string&, int fontSize, const Widget::Rect&, glm::vec4)> label;
};

class AdOverlay {
 public:
  // The screen it lays the ads out on, y up: the window in units of a 1280 x 720 reference
  // scaled to fit (as the canvases are), so banners keep to their edges at any size.
  glm::vec2 screen{1280.0f, 720.0f};

  // A point on that screen. True when an ad took the press.
  bool press(AdService& ads, glm::vec2 at);
  // Whether an ad covers the game now (the interstitial card, a rewarded video), and the
  // keyboard's or a pad's way past it: the card closes, the video is skipped.
  bool covering(const AdService& ads) const;
  void dismiss(AdService& ads);
  void draw(const AdService& ads, double realSeconds, const Painter& paint);

  static constexpr double kInterstitialSeconds = 2.0;

 private:
  Widget::Rect skipButton() const;
  std::int32_t seenInterstitials_ = 0;
  std::int32_t seenFullscreens_ = 0;
  double cardLeft_ = 0.0;  // the interstitial card on screen, real seconds
};

}  // namespace platform
