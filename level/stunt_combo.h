// SPDX-License-Identifier: MIT
// Tricks chained into combos. A trick that comes within `kChainSeconds` of the one before joins
// its chain; a chain of n tricks is worth the sum of their points times n (at most
// `kMaxMultiplier`). A chain is banked, added to the run's stunt score, once that long has
// passed with no further trick, or at the finish; a crash or a lost life before then loses it.
#pragma once

#include <cstdint>

#include "level/stunt_tricks.h"

class StuntCombo {
 public:
  static constexpr float kChainSeconds = 2.5f;
  static constexpr int kMaxMultiplier = 5;

  void add(const Trick& trick);
  // Game time passes; true when the chain under way was banked by it.
  bool advance(float dt);
  // The chain under way is lost; true when there was one.
  bool drop();
  // Banks the chain under way now (the finish); true when there was one.
  bool bankNow();

  std::int32_t banked() const { return banked_; }
  void setBanked(std::int32_t score) { banked_ = score; }
  int chainLength() const { return length_; }
  int multiplier() const { return length_ < kMaxMultiplier ? length_ : kMaxMultiplier; }
  // What the chain under way would bank now.
  std::int32_t chainValue() const { return chainPoints_ * multiplier(); }

 private:
  std::int32_t banked_ = 0;
  std::int32_t chainPoints_ = 0;
  int length_ = 0;
  float sinceLast_ = 0.0f;
};
