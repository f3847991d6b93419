// SPDX-License-Identifier: MIT
// The one way a level ends. The first ending (the finish reached, or a failure under way) wins
// and stays: from then on no zone acts on the car, the time limit and the overturn watch leave
// it alone, and an ending of the other kind that comes later is ignored.
#pragma once

enum class LevelEnd { None, Finished, Failed };

class LevelEnding {
 public:
  // Takes the ending for `how`: true when the level had not ended yet, or has already ended
  // this same way (the crash sequence that took a failure goes on to show its panel); false
  // once it has ended the other way.
  bool claim(LevelEnd how);
  bool ended() const { return how_ != LevelEnd::None; }
  bool finished() const { return how_ == LevelEnd::Finished; }

 private:
  LevelEnd how_ = LevelEnd::None;
};

// The ending of the level being driven (the player's car carries it); null without a car.
LevelEnding* currentLevelEnding();
// Whether the level being driven has ended; false without a car.
bool levelHasEnded();
