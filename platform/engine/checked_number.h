// SPDX-License-Identifier: MIT
// Number conversions for text and data that come from files and the command line: each says
// whether the value fits instead of throwing or leaving the result undefined.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

namespace platform {

// "#N" indices and other counts written in decimal: digits only, and small enough for size_t.
inline bool parseIndex(std::string_view digits, std::size_t& out) {
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return ec == std::errc() && end == digits.data() + digits.size();
}

// A double that a float can hold: converting one beyond the float range is undefined, so such
// a value is refused rather than stored. Infinities and NaN pass (they convert exactly).
inline bool fitsFloat(double v) {
  return !std::isfinite(v) || std::abs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

inline bool toFloat(double v, float& out) {
  if (!fitsFloat(v)) return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace platform
