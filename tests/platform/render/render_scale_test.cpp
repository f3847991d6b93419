// SPDX-License-Identifier: MIT
// The 3-D view's share of the window: a setting is kept (within 0.5 to 1), and auto keeps the
// software tier to 1280 x 720's pixels in any bigger window, the low quality to half of that.
#include "platform/render/render_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderScale, ASettingOrTheTiersAuto) {
  struct Case {
    const char* name;
    float setting;
    bool software;
    int width, height;
    float share;
    bool low = false;
  } cases[] = {
      {"auto, software, 1280 x 720", 0.0f, true, 1280, 720, 1.0f},
      {"auto, software, smaller", 0.0f, true, 800, 600, 1.0f},
      {"auto, software, 1920 x 1080", 0.0f, true, 1920, 1080, 2.0f / 3.0f},
      {"auto, software, 2560 x 1440", 0.0f, true, 2560, 1440, 0.5f},
      {"auto, software, 3840 x 2160: no less than half", 0.0f, true, 3840, 2160, 0.5f},
      {"auto, full tier, 1920 x 1080", 0.0f, false, 1920, 1080, 1.0f},
      {"set, software, 1920 x 1080", 0.8f, true, 1920, 1080, 0.8f},
      {"set, full tier", 0.75f, false, 1280, 720, 0.75f},
      {"set too low", 0.2f, false, 1280, 720, 0.5f},
      {"set too high", 1.5f, true, 1920, 1080, 1.0f},
      {"a window not yet sized", 0.0f, true, 0, 0, 1.0f},
      {"low, auto, 1280 x 720", 0.0f, true, 1280, 720, 0.7f, true},
      {"low, auto, 1920 x 1080: no less than half", 0.0f, true, 1920, 1080, 0.5f, true},
      {"low, auto, full tier", 0.0f, false, 1920, 1080, 0.7f, true},
      {"low, set: the setting holds", 0.9f, true, 1280, 720, 0.9f, true},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(platform::viewScale(c.setting, c.software, c.width, c.height, c.low), c.share,
                1e-4f)
        << c.name;
}

}  // namespace
