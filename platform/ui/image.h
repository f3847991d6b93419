// SPDX-License-Identifier: MIT
// A filled rectangle, optionally drawn only in part (progress bars, timers).
#pragma once

#include "platform/ui/widget.h"

namespace platform {

class Image : public Widget {
 public:
  enum class Fill { Whole, Horizontal, Vertical };
  Fill fill = Fill::Whole;
  // Share of the image that is drawn when `fill` is not Whole; values outside 0..1 are kept as
  // set (game code reads them back) and clamped only when drawn.
  float fillAmount = 1.0f;
  // The corners' radius in layout units; -1 takes the skin's: rounded for a button's image,
  // square for any other (a bar, a screen-wide backdrop). Never more than half the shorter side.
  float cornerRadius = -1.0f;
  float drawnFill() const {
    return fillAmount < 0.0f ? 0.0f : fillAmount > 1.0f ? 1.0f : fillAmount;
  }
};

}  // namespace platform
