// SPDX-License-Identifier: MIT
// The run's clock on the player's car: game time since the intro handed the car over, pauses
// excluded, counted in fixed steps so that a run's time is exact and repeatable, and stopped by
// the level's ending. At each save point it shows the difference to the best run's split there
// for a moment (green ahead, red behind). At the finish a run that began at the start is
// offered to the save as the best of its level and car.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/ui/text.h"

class RunClock : public platform::Behaviour {
 public:
  platform::Handle<platform::Text> timeText;   // the running time
  platform::Handle<platform::Text> splitText;  // the split difference, shown for a moment
  float splitSeconds = 2.0f;                   // game time a split stays up

  static inline platform::Handle<RunClock> Instance;

  std::int32_t runMs() const;
  // Fixed steps counted so far, and whether the clock is counting them now.
  std::int64_t steps() const { return steps_; }
  bool counting() const { return started_ && !stopped_; }
  const std::vector<std::int32_t>& splits() const { return splits_; }
  // Set once the level is finished: the run's time counts, and whether it was a new best.
  bool finishedRun() const { return finished_; }
  bool newBest() const { return newBest_; }
  // The medal the finished run earned (as LevelMedals counts them; 0 none).
  std::int32_t medal() const { return medal_; }
  // The best time of this level and car from before this run (0: none).
  std::int32_t previousBestMs() const { return previousBestMs_; }
  // Whether this run can become the best: it began at the start, not at a save point.
  bool countsForBest() const { return countsForBest_; }

  // "M:SS.CC", hundredths cut (never rounded up to a time not yet driven).
  static std::string format(std::int32_t ms);
  // "+S.CC" behind, "-S.CC" ahead ("+M:SS.CC" past a minute).
  static std::string formatDelta(std::int32_t ms);

  void onZoneEntered(platform::SceneObject& other) override;

 protected:
  void onWake() override { Instance = this; }
  void onStart() override;
  void onFixedStep() override;
  void onUpdate() override;

 private:
  void finish();
  void showSplit(std::int32_t at);

  bool started_ = false;
  bool stopped_ = false;
  bool finished_ = false;
  bool newBest_ = false;
  bool countsForBest_ = true;
  std::int64_t steps_ = 0;
  std::int32_t previousBestMs_ = 0;
  std::int32_t medal_ = 0;
  std::vector<std::int32_t> splits_;
  std::vector<platform::Handle<platform::SceneObject>> passed_;  // save points already split
  float splitLeft_ = 0.0f;
};
