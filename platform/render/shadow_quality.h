// SPDX-License-Identifier: MIT
// How much the sun's shadows cost: the shadow map's size and how many depth taps soften each
// edge. The settings pick a level; the renderer asks for its figures.
#pragma once

namespace platform {

enum class ShadowQuality { Off, Low, High };

struct ShadowDetail {
  int mapSize = 0;     // texels along each side of the shadow map; 0 draws no shadows
  int tapsAcross = 0;  // the edge filter samples tapsAcross x tapsAcross depths
};

constexpr ShadowDetail shadowDetail(ShadowQuality q) {
  switch (q) {
    case ShadowQuality::Off:
      return {0, 0};
    case ShadowQuality::Low:
      return {1024, 2};
    case ShadowQuality::High:
      return {2048, 3};
  }
  return {0, 0};
}

constexpr const char* shadowQualityWord(ShadowQuality q) {
  return q == ShadowQuality::Off ? "off" : q == ShadowQuality::Low ? "low" : "high";
}

}  // namespace platform
