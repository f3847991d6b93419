// SPDX-License-Identifier: MIT
// Level-end payouts, the per-level entry, the completion record and the rewarded level skip.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "level/checkpoint_controller.h"
#include "level/game_play.h"
#include "level/level_end_rewards.h"
#include "level/level_seletion.h"
#include "platform/ads/ad_service.h"
#include "platform/analytics/analytics_service.h"
#include "platform/engine/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sky.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;
using platform::AdService;

// Plays out the end of a level and the rewarded skip, checking coins, saved progress, analytics
// events and scene loads. LevelComplete opens the reward panel with its bonus, ClickOnConformed
// the complete panel with its score, and callRewards starts the video that skips the level. The
// level and car numbers are statics that the level scene reads, so they are set before it starts.
// Tests that loop over seeds or cases build a new world each time, so neither saved keys nor
// events carry over from one case to the next.
class Payouts : public ::testing::TestWithParam<std::uint64_t> {};

// The reward panel pays the bonus on its first showing; the complete panel reveals the score
// and pays its total with the fourth row.
TEST_P(Payouts, BonusAndScoreStayInTheirRanges) {
  testing_support::TestWorld w({.dataDir = {}, .fps = 60.0, .seed = GetParam()});
  MainMenuSelection::levelNo = 3;
  MainMenuSelection::carNumber = 1;
  w.start(level_testing::kLevelScene);
  w.frames(1);
  // A known balance before the bonus is paid: a bonus of 600 must leave 700.
  w.save().set(keys::coins, 100);
  GamePlay::Instance->LevelComplete();
  w.frames(1);
  auto* stars = w.at("LevelUI/RewardPanel").getComponent<CompleteStars>();
  const std::set<int> bonuses{500, 600, 700, 800};
  EXPECT_TRUE(bonuses.count(stars->bonusCoins)) << stars->bonusCoins;
  EXPECT_EQ(w.at("LevelUI/RewardPanel/BonusCoins").getComponent<platform::Text>()->text,
            std::to_string(stars->bonusCoins));
  EXPECT_EQ(w.log().lines().back(), "bonusCoins" + std::to_string(stars->bonusCoins));
  const std::int32_t afterBonus = 100 + stars->bonusCoins;
  EXPECT_EQ(w.save().get(keys::coins), afterBonus);

  GamePlay::Instance->ClickOnConformed();  // time scale 0.5: the reveal takes twice as long
  w.frames(1);
  auto* score = w.at("LevelUI/LevelCompletePanel").getComponent<TextShowing>();
  // The upper bounds are exclusive, so the total lies between 350 + 100 + 40 = 490 and 449 + 299 +
  // 69 = 817.
  EXPECT_GE(score->Time, 350);
  EXPECT_LT(score->Time, 450);
  EXPECT_GE(score->savepoint, 100);
  EXPECT_LT(score->savepoint, 300);
  EXPECT_GE(score->Nocrash, 40);
  EXPECT_LT(score->Nocrash, 70);
  EXPECT_EQ(score->total, score->Time + score->savepoint + score->Nocrash);
  EXPECT_FALSE(score->Text1->activeSelf());
  // At half scale 2.1 s on the clock is 1.05 s of game time, just past the moment the first row is
  // due.
  w.seconds(2.1);  // 1 s of game time
  EXPECT_TRUE(score->Text1->activeSelf());
  EXPECT_EQ(score->TIME->text, std::to_string(score->Time));
  w.seconds(2.0);  // 2 s: three rows shown, nothing paid yet
  EXPECT_TRUE(score->Text3->activeSelf());
  EXPECT_FALSE(score->Text4->activeSelf());
  EXPECT_EQ(w.save().get(keys::coins), afterBonus);
  // About 2.55 s of game time by now. The fourth row and the payment come together, so the coins
  // must not change before this row shows.
  w.seconds(1.0);
  EXPECT_TRUE(score->Text4->activeSelf());
  EXPECT_EQ(score->TOTAL->text, std::to_string(score->total));
  EXPECT_EQ(w.save().get(keys::coins), afterBonus + score->total);
  // Hiding and showing the panel again neither draws nor pays again.
  w.at("LevelUI/LevelCompletePanel").setActive(false);
  w.at("LevelUI/LevelCompletePanel").setActive(true);
  // Some 3 s of game time, longer than the whole first reveal took, so a second payment would have
  // landed by the check below.
  w.seconds(6.0);
  EXPECT_EQ(w.save().get(keys::coins), afterBonus + score->total);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Payouts, ::testing::Values(1u, 2u, 3u, 42u, 1234u, 99999u));

TEST(PayoutDraws, EveryBonusValueComesUp) {
  std::set<int> seen;
  // Stops as soon as four different values have been seen. The seeds are fixed, so the test gives
  // the same answer on every run.
  for (std::uint64_t seed = 1; seed <= 40 && seen.size() < 4; ++seed) {
    testing_support::TestWorld w({.dataDir = {}, .fps = 60.0, .seed = seed});
    MainMenuSelection::levelNo = 1;
    MainMenuSelection::carNumber = 1;
    w.start(level_testing::kLevelScene);
    w.frames(1);
    GamePlay::Instance->LevelComplete();
    w.frames(1);
    seen.insert(w.at("LevelUI/RewardPanel").getComponent<CompleteStars>()->bonusCoins);
  }
  // Comparing whole sets also catches a bonus outside the four, not just a missing one.
  EXPECT_EQ(seen, (std::set<int>{500, 600, 700, 800}));
}

class LevelEnd : public LevelScene {};

TEST_F(LevelEnd, LeavingBeforeTheFourthRowPaysNothingFromTheScore) {
  startLevel(1);
  GamePlay::Instance->LevelComplete();
  w.frames(1);
  // Read after the bonus is in, so the last check sees only what the score might add.
  const std::int32_t afterBonus = key(keys::coins);
  GamePlay::Instance->ClickOnConformed();
  w.seconds(4.0);  // 2 s of game time: three rows
  gp().Menu();
  w.frames(2);
  EXPECT_EQ(key(keys::coins), afterBonus);
}

TEST_F(LevelEnd, OnlyTheChosenLevelsCaptionIsShown) {
  startLevel(3);
  gp().ClickOnConformed();
  w.frames(1);
  for (int n = 1; n <= 20; ++n) {
    char path[80];
    // Captions count from 01 with two digits, so level 3 is Caption03, while the levels list
    // counts from 0 and holds it at levels[2].
    std::snprintf(path, sizeof path, "LevelUI/LevelCompletePanel/Captions/Caption%02d", n);
    EXPECT_EQ(w.at(path).activeSelf(), n == 3) << n;
  }
}

// Also at either end of int, where "the level before" and "the next level" do not exist.
TEST_F(LevelEnd, LevelNumbersOutsideTheListsTouchNothing) {
  // 0 and 21 sit just outside the twenty levels. At the two ends of int, level - 1 or level + 1
  // would overflow, which is undefined for signed numbers, so a range check has to come before the
  // arithmetic.
  for (std::int32_t level : {0, 21, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max()}) {
    testing_support::TestWorld fresh;
    MainMenuSelection::levelNo = level;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    for (int n = 0; n < 20; ++n)
      EXPECT_FALSE(fresh.at("@LevelSeletion:levels[" + std::to_string(n) + "]").activeSelf());
    GamePlay::Instance->ClickOnConformed();
    fresh.frames(1);
    for (int n = 1; n <= 20; ++n) {
      char path[80];
      std::snprintf(path, sizeof path, "LevelUI/LevelCompletePanel/Captions/Caption%02d", n);
      EXPECT_FALSE(fresh.at(path).activeSelf()) << level << " " << n;
    }
  }
}

TEST_F(LevelEnd, CompletionRaisesLevelsOnceAndReportsOnce) {
  struct Case {
    std::int32_t level, levelsBefore, levelsAfter;
    std::size_t events;
  };
  // The key becomes level + 1, not its old value plus one: level 1 takes it from 0 to 2. It never
  // goes down, so replaying level 3 with 8 saved keeps 8 and sends no events. Level 20 still
  // raises it to 21, though the list ends at 20.
  for (const Case c : {Case{7, 7, 8, 2}, Case{3, 8, 8, 0}, Case{1, 0, 2, 2}, Case{20, 20, 21, 2}}) {
    testing_support::TestWorld fresh;
    fresh.save().set(keys::levels, c.levelsBefore);
    MainMenuSelection::levelNo = c.level;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    GamePlay::Instance->ClickOnConformed();
    // Shown a second time: the key is already past the level, nothing more is sent.
    fresh.at("LevelUI/LevelCompletePanel").setActive(false);
    fresh.at("LevelUI/LevelCompletePanel").setActive(true);
    EXPECT_EQ(fresh.save().get(keys::levels), c.levelsAfter) << c.level;
    const auto& events = fresh.host().analytics().events();
    // An assert, because the lines below index into the list and must not run when it is short.
    ASSERT_EQ(events.size(), c.events) << c.level;
    // One completion is sent in two shapes: for level 7, once with the number inside the event
    // name and once as a "level" parameter with index 7.
    if (c.events == 2) {
      EXPECT_EQ(events[0].event, "Levels_complete_" + std::to_string(c.level));
      EXPECT_EQ(events[1].event, "level_complete");
      EXPECT_EQ(events[1].name, "level");
      EXPECT_EQ(events[1].index, c.level);
    }
  }
}

TEST_F(LevelEnd, SkyAndCommonCubeShareTheirNumber) {
  std::set<const platform::Material*> skies;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    testing_support::TestWorld fresh({.dataDir = {}, .fps = 60.0, .seed = seed});
    MainMenuSelection::levelNo = 1;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    const platform::Material* sky = platform::Sky::currentMaterial(fresh.world());
    const platform::Material* cube =
        fresh.at("CommonCube").getComponent<platform::MeshRenderer>()->sharedMaterial.get();
    ASSERT_NE(sky, nullptr);
    const std::string skyName = sky->object().name();
    // Drops the sky name's first three characters and expects the rest after "Cube", so renaming
    // either set of materials breaks the pairing.
    EXPECT_EQ(cube->object().name(), "Cube" + skyName.substr(3)) << skyName;
    skies.insert(sky);
  }
  EXPECT_GT(skies.size(), 1u);  // different loads can draw different skies
}

class LevelSkip : public LevelScene {};

TEST_F(LevelSkip, FinishedVideoOpensAndStartsTheNextLevel) {
  struct Case {
    std::int32_t level, levelsBefore, levelsAfter;
    int scene;
    std::int32_t levelNoAfter;
  };
  // Level 5 with 12 saved moves on to 6 and keeps 12; level 19 with 19 saved also raises the key
  // to 20. Level 20 has no next level: the key becomes 21, the number stays 20 and scene 1 loads
  // instead.
  for (const Case c : {Case{5, 12, 12, 2, 6}, Case{19, 19, 20, 2, 20}, Case{20, 20, 21, 1, 20}}) {
    testing_support::TestWorld fresh;
    fresh.save().set(keys::levels, c.levelsBefore);
    MainMenuSelection::levelNo = c.level;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    // Set by hand as if a save point had been used. A skip must clear both flags, or the next
    // level could start from the old level's save point.
    GamePlay::isCheck = true;
    CheckpointController::isCheckpoint = true;
    const auto before = fresh.world().loadCount();
    GamePlay::Instance->callRewards();
    EXPECT_EQ(fresh.host().ads().rewardedShown(), 1) << c.level;
    // Runs just past the end of the video, since the reward comes when it finishes and not when it
    // is asked for.
    fresh.seconds(fresh.host().ads().settings().rewardedLength + 0.1);
    EXPECT_EQ(fresh.world().loadCount(), before + 1) << c.level;
    EXPECT_EQ(fresh.world().activeSceneIndex(), c.scene) << c.level;
    EXPECT_EQ(fresh.save().get(keys::levels), c.levelsAfter) << c.level;
    EXPECT_EQ(MainMenuSelection::levelNo, c.levelNoAfter) << c.level;
    EXPECT_FALSE(GamePlay::isCheck) << c.level;
    EXPECT_FALSE(CheckpointController::isCheckpoint) << c.level;
    if (c.scene == 2) {
      fresh.frames(1);
      EXPECT_TRUE(fresh.at("@LevelSeletion:levels[" + std::to_string(c.levelNoAfter - 1) + "]")
                      .activeSelf());
    }
  }
}

TEST_F(LevelSkip, SkippedOrFailedVideoChangesNothing) {
  for (auto result : {AdService::RewardResult::Skipped, AdService::RewardResult::Failed}) {
    testing_support::TestWorld fresh;
    fresh.save().set(keys::levels, 4);
    MainMenuSelection::levelNo = 4;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    const auto before = fresh.world().loadCount();
    // Has to be set before callRewards, as it decides how the next video ends.
    fresh.host().ads().setNextRewardResult(result);
    GamePlay::Instance->callRewards();
    fresh.seconds(fresh.host().ads().settings().rewardedLength + 0.1);
    EXPECT_EQ(fresh.world().loadCount(), before);
    EXPECT_EQ(fresh.save().get(keys::levels), 4);
    EXPECT_EQ(MainMenuSelection::levelNo, 4);
  }
}

TEST_F(LevelSkip, NotReadyDoesNothing) {
  w.host().ads().setRewardedAvailable(false);
  startLevel(4);
  gp().callRewards();
  w.seconds(6.0);
  // No video was shown at all, which tells a refused request from one that is still running.
  EXPECT_EQ(w.host().ads().rewardedShown(), 0);
  EXPECT_EQ(MainMenuSelection::levelNo, 4);
}

TEST_F(LevelSkip, AVideoEndingAfterTheSceneIsGoneReachesNoDeadController) {
  startLevel(4);
  gp().callRewards();
  gp().Restart();
  w.frames(2);  // the reload destroyed the controller that asked for the video
  // Counted after the restart's own load, so only a load caused by the video's end could change
  // it.
  const auto before = loads();
  w.seconds(6.0);
  EXPECT_EQ(loads(), before);
  EXPECT_EQ(MainMenuSelection::levelNo, 4);
}

}  // namespace
