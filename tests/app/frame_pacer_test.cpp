// SPDX-License-Identifier: MIT
// The frame limiter: it waits only where the display does not hold the frames itself.
#include "app/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPeriod = 1.0 / 60.0;

// Presents `frames` frames, each `work` seconds after the previous one's sleep ends; returns
// the last sleep.
double run(app::FramePacer& p, int frames, double work, double& now) {
  double wait = 0.0;
  for (int i = 0; i < frames; ++i) {
    now += work;
    wait = p.waitAfterPresent(now);
    now += wait;
  }
  return wait;
}

TEST(FramePacer, WithoutVsyncItHoldsFramesToTheRefreshRate) {
  app::FramePacer p(60.0, false, true);
  double now = 0.0;
  EXPECT_NEAR(run(p, 10, 0.002, now), kPeriod - 0.002, 1e-9);
  // Ten frames took ten periods, not ten times two milliseconds.
  EXPECT_NEAR(now, 10 * kPeriod, 1e-9);
}

TEST(FramePacer, ASwapThatHoldsForTheDisplayNeedsNoWait) {
  app::FramePacer p(60.0, true, true);
  double now = 0.0;
  EXPECT_EQ(run(p, 100, kPeriod, now), 0.0);
  EXPECT_FALSE(p.limiting());
}

// A driver that accepts vsync and returns at once (a virtual display) is found out.
TEST(FramePacer, VsyncThatDoesNotHoldIsReplacedByTheLimiter) {
  app::FramePacer p(60.0, true, true);
  double now = 0.0;
  run(p, 10, 0.001, now);
  EXPECT_FALSE(p.limiting());  // a few fast frames are not proof
  run(p, 40, 0.001, now);
  EXPECT_TRUE(p.limiting());
  EXPECT_NEAR(run(p, 1, 0.001, now), kPeriod - 0.001, 1e-9);
}

TEST(FramePacer, NoVsyncForMeasuringNeverWaits) {
  app::FramePacer p(60.0, false, false);
  double now = 0.0;
  EXPECT_EQ(run(p, 50, 0.001, now), 0.0);
}

// After a stall the next frame starts at once, and the one after a period later: no burst.
TEST(FramePacer, AStallDoesNotTurnIntoABurst) {
  app::FramePacer p(60.0, false, true);
  double now = 0.0;
  run(p, 5, 0.001, now);
  now += 0.5;
  EXPECT_EQ(p.waitAfterPresent(now), 0.0);
  EXPECT_NEAR(run(p, 1, 0.001, now), kPeriod - 0.001, 1e-9);
}

}  // namespace
