// SPDX-License-Identifier: MIT
// The run clock: its display formats, and which finished runs become the save's best.
#include "level/run_clock.h"

#include <gtest/gtest.h>

#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

// The format tests call static functions and need no scene. The level tests drive whole runs to
// the finish and read back what the save keeps for that level and car. finishAfter starts the
// level again each time, while the save lasts through the test, so one run can be compared with
// the one before.
TEST(RunClockFormat, MinutesSecondsAndHundredthsCutNotRounded) {
  struct Case {
    std::int32_t ms;
    const char* shown;
  };
  // 59999 would round up to a minute but is cut to 0:59.99; 754321 is 12 minutes and 34321 ms,
  // shown as 12:34.32. Negative times show as zero.
  for (const Case c :
       {Case{0, "0:00.00"}, Case{9, "0:00.00"}, Case{1520, "0:01.52"}, Case{59999, "0:59.99"},
        Case{60000, "1:00.00"}, Case{754321, "12:34.32"}, Case{-40, "0:00.00"}})
    EXPECT_EQ(RunClock::format(c.ms), c.shown) << c.ms;
}

TEST(RunClockFormat, DeltasCarryTheirSign) {
  struct Case {
    std::int32_t ms;
    const char* shown;
  };
  // Minutes appear only from a full minute on, and zero takes the plus sign.
  for (const Case c : {Case{0, "+0.00"}, Case{-520, "-0.52"}, Case{1480, "+1.48"},
                       Case{-59990, "-59.99"}, Case{61230, "+1:01.23"}, Case{-61230, "-1:01.23"}})
    EXPECT_EQ(RunClock::formatDelta(c.ms), c.shown) << c.ms;
}

class RunClockLevel : public LevelScene {
 protected:
  RunClock& clock() { return *RunClock::Instance.get(); }
  // Starts level 1, drives to the finish `seconds` after the start and lets the finish land.
  void finishAfter(double seconds) {
    startLevel(1);
    w.seconds(seconds);
    enter("Finish");
    w.frames(5);
  }
};

TEST_F(RunClockLevel, OnlyAFasterFinishReplacesTheBestOfItsLevelAndCar) {
  finishAfter(14.0);
  ASSERT_TRUE(clock().finishedRun());
  EXPECT_TRUE(clock().newBest());
  const platform::RunRecord* best = w.save().runs().best(1, 1);
  ASSERT_NE(best, nullptr);
  // Copied out, because a later finish may replace the record behind the pointer.
  const std::int32_t first = best->timeMs;
  EXPECT_EQ(first, clock().runMs());

  finishAfter(15.0);  // slower
  EXPECT_FALSE(clock().newBest());
  EXPECT_EQ(clock().previousBestMs(), first);
  EXPECT_EQ(w.save().runs().best(1, 1)->timeMs, first);

  finishAfter(13.0);  // faster
  EXPECT_TRUE(clock().newBest());
  EXPECT_LT(w.save().runs().best(1, 1)->timeMs, first);
  EXPECT_EQ(w.save().runs().best(1, 2), nullptr) << "car 2 has no run yet";
}

TEST_F(RunClockLevel, ARunRestartedAtASavePointIsNotABest) {
  startLevel(1);
  w.seconds(12.0);
  enter("SavePoint");
  // The paid continue's reload: the car starts again at the save point.
  GamePlay::isCheck = true;
  w.world().requestLoad(level_testing::kLevelScene);
  w.frames(2);
  w.seconds(12.0);
  EXPECT_FALSE(clock().countsForBest());
  enter("Finish");
  w.frames(5);
  // The run still counts as finished; only its place as a best is withheld.
  EXPECT_TRUE(clock().finishedRun());
  EXPECT_EQ(w.save().runs().best(1, 1), nullptr);
}

TEST_F(RunClockLevel, AFailedLevelStopsTheClockAndRecordsNothing) {
  startLevel(4);
  w.seconds(12.0);
  enter("fire");
  const std::int32_t atFire = clock().runMs();
  w.seconds(5.0);
  // A running clock would have gained about 5000 ms here; 20 ms allows for a last tick.
  EXPECT_LE(clock().runMs(), atFire + 20);
  enter("Finish");
  w.frames(5);
  EXPECT_FALSE(clock().finishedRun());
  EXPECT_EQ(w.save().runs().best(4, 1), nullptr);
}

}  // namespace
