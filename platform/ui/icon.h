// SPDX-License-Identifier: MIT
// A small picture on the UI (a coin beside a price, a lock on a locked level, a gear on the
// settings button), one of a fixed set the game draws itself. It is tinted by the widget's
// colour and fills the largest square that fits its rectangle, centred, so a stretched icon
// never looks squashed.
#pragma once

#include "platform/ui/widget.h"

namespace platform {

class Icon : public Widget {
 public:
  enum class Shape {
    Play,
    Back,
    Next,
    Gear,
    Car,
    Coin,
    Lock,
    Star,
    SoundOn,
    SoundOff,
    Pause,
    Restart,
    Home,
    Close,
    Check,
    Video,
  };
  static constexpr int kShapes = static_cast<int>(Shape::Video) + 1;
  Shape shape = Shape::Play;

  Icon() { raycastTarget = false; }  // a picture on a button lets the press reach the button
  // The square the picture is drawn in, in the canvas's reference pixels.
  Rect drawnRect() const;
};

}  // namespace platform
