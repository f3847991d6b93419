// SPDX-License-Identifier: MIT
// "−1 LIFE" after every lost life, put back in place or reloaded, for a moment and no longer;
// never at a level begun afresh.
#include "level/life_lost_cue.h"

#include <gtest/gtest.h>

#include "level/car_reset.h"
#include "platform/physics/rigidbody.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

class LifeLost : public LevelScene {
 protected:
  bool cueShown() { return w.at("GamePlayButtons/LifeLost/Cue").activeSelf(); }
  // Put back in place: the car is held still for a moment.
  bool held() { return car().getComponent<platform::Rigidbody>()->isKinematic; }
};

struct Loss {
  const char* what;
  std::int32_t coins;
  bool savePoint;
  bool byReset;
};

class EveryLoss : public LifeLost, public ::testing::WithParamInterface<Loss> {};

// The loss shows first, in slow motion with the cue up, and the car is put back (or the level
// reloaded) 0.9 s later; the cue stays a moment more and is gone 1.5 s after the loss.
TEST_P(EveryLoss, ShowsItInSlowMotionBeforeThePutBackAndTheCueForAMoment) {
  const Loss c = GetParam();
  setKey("coins", c.coins);
  setKey("CameraChecking", 1);
  startLevel(1);
  if (c.savePoint) enter("SavePoint");
  EXPECT_FALSE(cueShown());
  const std::uint64_t before = loads();
  if (c.byReset) {
    w.at("GamePlayButtons/ResetButton").getComponent<CarReset>()->ResetCar();
  } else {
    enterOnly("GameOver");
  }
  w.frames(3);  // 0.1 s since the loss
  ASSERT_EQ(key("AutoStart"), 1);
  EXPECT_TRUE(cueShown());
  EXPECT_FALSE(shown("GamePlayButtons/Hearts/LifeHeart3")) << "the heart goes with the cue";
  EXPECT_DOUBLE_EQ(timeScale(), player().fallTimeScale);
  w.seconds(0.7);
  EXPECT_TRUE(player().fallShowing()) << "put back too soon";
  EXPECT_EQ(loads(), before);
  EXPECT_FALSE(held()) << "held at the save point already";
  w.seconds(0.2);  // 1.0 s
  EXPECT_TRUE(loads() != before || held()) << "neither put back in place nor reloaded";
  EXPECT_FALSE(player().fallShowing());
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  EXPECT_TRUE(cueShown());
  w.seconds(0.35);
  EXPECT_TRUE(cueShown());
  w.seconds(0.25);
  EXPECT_FALSE(cueShown());
}

INSTANTIATE_TEST_SUITE_P(Losses, EveryLoss,
                         ::testing::Values(Loss{"put back at a save point", 50, true, false},
                                           Loss{"reloaded: no save point", 50, false, false},
                                           Loss{"reloaded: too few coins", 5, true, false},
                                           Loss{"reset", 50, true, true}));

TEST_F(LifeLost, NoCueAtALevelBegunAfresh) {
  LifeLostCue::raise();  // left over from a level that was left
  startLevel(2);
  w.frames(3);
  EXPECT_FALSE(cueShown());
}

// A level that goes on after a lost life, in a world whose clock is far behind the one that
// set the cue's end (another game in the same process): no cue is left to show.
TEST_F(LifeLost, NoCueLeftFromAnotherClock) {
  LifeLostCue::until = 1000.0;
  setKey("AutoStart", 1);
  startLevel(2);
  w.frames(3);
  EXPECT_FALSE(cueShown());
}

}  // namespace
