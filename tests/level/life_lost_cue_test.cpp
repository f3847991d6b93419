// SPDX-License-Identifier: MIT
// "−1 LIFE" after every lost life, put back in place or reloaded, for a moment and no longer;
// never at a level begun afresh.
#include "level/life_lost_cue.h"

#include <gtest/gtest.h>

#include "level/car_reset.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

class LifeLost : public LevelScene {
 protected:
  bool cueShown() { return w.at("GamePlayButtons/LifeLost/Cue").activeSelf(); }
};

struct Loss {
  const char* what;
  std::int32_t coins;
  bool savePoint;
  bool byReset;
};

class EveryLoss : public LifeLost, public ::testing::WithParamInterface<Loss> {};

TEST_P(EveryLoss, ShowsTheCueForAMoment) {
  const Loss c = GetParam();
  setKey("coins", c.coins);
  setKey("CameraChecking", 1);
  startLevel(1);
  if (c.savePoint) enter("SavePoint");
  EXPECT_FALSE(cueShown());
  if (c.byReset) {
    w.at("GamePlayButtons/ResetButton").getComponent<CarReset>()->ResetCar();
  } else {
    enter("GameOver");
  }
  w.frames(3);
  ASSERT_EQ(key("AutoStart"), 1);
  EXPECT_TRUE(cueShown());
  w.seconds(1.3);
  EXPECT_TRUE(cueShown());
  w.seconds(0.3);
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

}  // namespace
