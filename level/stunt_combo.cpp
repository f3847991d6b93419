// SPDX-License-Identifier: MIT
// The combo rule's bookkeeping.
#include "level/stunt_combo.h"

void StuntCombo::add(const Trick& trick) {
  chainPoints_ += trick.points;
  ++length_;
  sinceLast_ = 0.0f;
}

bool StuntCombo::advance(float dt) {
  if (length_ == 0) return false;
  sinceLast_ += dt;
  return sinceLast_ >= kChainSeconds && bankNow();
}

bool StuntCombo::drop() {
  const bool had = length_ > 0;
  chainPoints_ = 0;
  length_ = 0;
  return had;
}

bool StuntCombo::bankNow() {
  if (length_ == 0) return false;
  // Added before drop(), which zeroes the points and length that chainValue() multiplies: tricks
  // of 500 and 400 bank 900 x 2 = 1800.
  banked_ += chainValue();
  return drop();
}
