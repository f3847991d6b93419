// SPDX-License-Identifier: MIT
// The share of the window's width and height the 3-D view is drawn at (the rest is a stretch;
// the UI is always drawn at full size). A setting of 0 is auto: on the software tier the view
// keeps to the pixels of 1280 x 720, which such a driver shades at the frame rate wanted, so a
// bigger window costs no more per frame; otherwise the whole window. The low quality draws an
// auto view at kLowShare of that each way (half the pixels), never under half the window.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

constexpr float kMinRenderScale = 0.5f;
constexpr double kSoftwarePixels = 1280.0 * 720.0;
constexpr float kLowShare = 0.7f;

inline float viewScale(float setting, bool softwareTier, int width, int height, bool low = false) {
  if (setting > 0.0f) return std::clamp(setting, kMinRenderScale, 1.0f);
  const float lower = low ? kLowShare : 1.0f;
  if (!softwareTier || width <= 0 || height <= 0) return std::max(kMinRenderScale, lower);
  const double share = std::sqrt(kSoftwarePixels / (static_cast<double>(width) * height));
  return std::clamp(static_cast<float>(share) * lower, kMinRenderScale, 1.0f);
}

}  // namespace platform
