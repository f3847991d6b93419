// SPDX-License-Identifier: MIT
// A line or block of text drawn in its widget rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/widget.h"

namespace platform {

class Text : public Widget {
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  std::int32_t fontSize = 28;
  Align align = Align::Center;
};

}  // namespace platform
