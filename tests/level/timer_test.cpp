// SPDX-License-Identifier: MIT
// The level time limit: its display format, the limits by level, the single failure, a pause,
// a limit that does not parse, and the finish switching it off.
#include "level/timer_test.h"

#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

// A half rounds away from zero, so 99.5 shows 100 and 0.5 shows 01, while 0.45 still shows 00. The
// minus sign is not one of the two digits: -2.6 gives -03, and -0.4 rounds to a plain 00 with no
// sign.
TEST(TimerFormat, WholeSecondsHalvesAwayFromZeroAtLeastTwoDigits) {
  struct Case {
    float seconds;
    const char* shown;
  };
  for (const Case c : {Case{150.0f, "150"}, Case{99.5f, "100"}, Case{9.2f, "09"}, Case{0.45f, "00"},
                       Case{0.0f, "00"}, Case{0.5f, "01"}, Case{0.6f, "01"}, Case{-0.4f, "00"},
                       Case{-2.6f, "-03"}})
    EXPECT_EQ(TimerTest::format(c.seconds), c.shown) << c.seconds;
}

class LevelTimer : public LevelScene {
 protected:
  // Null while the timer's object is inactive, so a test that reads through the result needs a
  // level with a time limit.
  TimerTest* timer() {
    platform::SceneObject& o = w.at("GamePlayButtons/LevelTimer");
    return o.activeInHierarchy() ? o.getComponent<TimerTest>() : nullptr;
  }
  // Counts log lines equal to this whole text, so it must match the logged message letter for
  // letter, spelling included.
  int failures() {
    int n = 0;
    for (const auto& l : w.log().lines()) n += l == "Level is failed beacause time is finished.";
    return n;
  }
};

TEST_F(LevelTimer, LimitsByLevelAndNoTimerAfterTwelve) {
  struct Case {
    int level;
    const char* limit;
  };
  // A null limit stands for a level whose timer object must stay inactive.
  for (const Case c : {Case{1, "150"}, Case{3, "115"}, Case{9, "130"}, Case{10, "100"},
                       Case{12, "100"}, Case{13, nullptr}, Case{20, nullptr}}) {
    // Each case gets its own world; the level and car are statics, set before the scene starts.
    testing_support::TestWorld fresh;
    MainMenuSelection::levelNo = c.level;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    platform::SceneObject& o = fresh.at("GamePlayButtons/LevelTimer");
    EXPECT_EQ(o.activeInHierarchy(), c.limit != nullptr) << c.level;
    if (c.limit) {
      EXPECT_EQ(o.getComponent<TimerTest>()->str, c.limit) << c.level;
    }
  }
}

// The level fails when the rounded display reaches 00, half a second before the count itself
// reaches zero: 150 - 149.4 leaves 0.6, shown as 01, and 0.15 s later 0.45 is left, shown as 00.
TEST_F(LevelTimer, LevelOneFailsOnceAfter149AndAHalfSeconds) {
  startLevel(1);
  ASSERT_NE(timer(), nullptr);
  w.seconds(149.4);
  EXPECT_EQ(timer()->levelTime->text, "01");
  EXPECT_FALSE(shown("LevelUI/LevelFailPanel"));
  w.seconds(0.15);
  EXPECT_EQ(timer()->levelTime->text, "00");
  EXPECT_TRUE(shown("LevelUI/LevelFailPanel"));
  EXPECT_EQ(timeScale(), 0.0);
  EXPECT_EQ(failures(), 1);
  w.world().time().timeScale = 1.0;  // the clock stopped with the level and fails nothing more
  w.seconds(3.0);
  EXPECT_EQ(timer()->levelTime->text, "00");
  EXPECT_EQ(failures(), 1);
}

TEST_F(LevelTimer, APauseKeepsTheTimeLeft) {
  startLevel(2);  // 100 s
  w.seconds(88.0);
  gp().Pause();
  const float left = timer()->timer;
  // Far longer than the 12 s left, so a count that ran on through the pause would fail the level
  // here.
  w.seconds(60.0);
  EXPECT_FLOAT_EQ(timer()->timer, left);
  EXPECT_EQ(timer()->levelTime->text, "12");
  gp().Resume();
  // Leaves about 0.6 s, just short of the failure at 0.5.
  w.seconds(11.4);
  EXPECT_FALSE(shown("LevelUI/LevelFailPanel"));
}

// Levels above twelve keep the scene's text; the timer is switched on by hand to run its start
// on a text of the test's choosing.
TEST_F(LevelTimer, ALimitThatDoesNotParseNeverFails) {
  for (const char* bad : {"", "abc", "12x", "1.5", " +7x"}) {
    testing_support::TestWorld fresh;
    MainMenuSelection::levelNo = 1;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    platform::SceneObject& o = fresh.at("GamePlayButtons/LevelTimer");
    // Set after the load as level 1 but before the frame that runs the timer's start; with level 1
    // still in place the start would put 150 over the text under test.
    MainMenuSelection::levelNo = 14;
    o.getComponent<TimerTest>()->levelTime->text = bad;
    o.setActive(true);
    fresh.frames(1);
    TimerTest& u = *o.getComponent<TimerTest>();
    EXPECT_FALSE(u.isTimer) << bad;
    EXPECT_EQ(u.str, bad);
    fresh.seconds(2.0);
    // The count still runs below zero; with isTimer false that alone does not open the fail panel.
    EXPECT_LT(u.timer, 0.0f) << bad;
    EXPECT_FALSE(fresh.at("LevelUI/LevelFailPanel").activeInHierarchy()) << bad;
  }
}

TEST_F(LevelTimer, ASignedLimitWithSpacesParses) {
  testing_support::TestWorld fresh;
  MainMenuSelection::levelNo = 1;
  MainMenuSelection::carNumber = 1;
  fresh.start(level_testing::kLevelScene);
  platform::SceneObject& o = fresh.at("GamePlayButtons/LevelTimer");
  MainMenuSelection::levelNo = 14;
  o.getComponent<TimerTest>()->levelTime->text = " +7 ";
  o.setActive(true);
  fresh.frames(1);
  EXPECT_TRUE(o.getComponent<TimerTest>()->isTimer);
  // 7 - 6.4 leaves 0.6 s, not yet a failure; the next 0.2 s takes it under 0.5.
  fresh.seconds(6.4);
  EXPECT_FALSE(fresh.at("LevelUI/LevelFailPanel").activeInHierarchy());
  fresh.seconds(0.2);
  EXPECT_TRUE(fresh.at("LevelUI/LevelFailPanel").activeInHierarchy());
}

TEST_F(LevelTimer, AFinishedLevelIsNeverFailedByTime) {
  startLevel(2);  // 100 s
  w.seconds(95.0);
  enter("Finish");
  // The reward panel is up at about 96.4 s, before the limit; the ten seconds after it run well
  // past 99.5, where an unfinished level would fail.
  w.seconds(1.4);
  ASSERT_TRUE(shown("LevelUI/RewardPanel"));
  w.seconds(10.0);
  EXPECT_FALSE(shown("LevelUI/LevelFailPanel"));
  EXPECT_EQ(failures(), 0);
}

}  // namespace
