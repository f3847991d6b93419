// SPDX-License-Identifier: MIT
// The car's zones on the real level scene: three lives and the crash guard, fire, the finish
// and its timings, pickups, the half-way marker and the brake button.
#include "level/player_script.h"

#include <gtest/gtest.h>

#include "level/game_play.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/vehiclekit/chase_camera.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

// Puts the car on tagged zones and checks what the player script does at once and what it does
// later. Most tests use enter, which moves the car and lets physics report the contact; for a
// crash zone it returns only after the slow-motion fall is over, so waits after it count from
// there. Lives used are kept in the autoStart key and coins in the save store, and both are set
// before the start where a test depends on them. Delayed results are bracketed by two waits, one
// ending just before and one just after.
class PlayerZones : public LevelScene {};

TEST_F(PlayerZones, HeartsFollowLivesUsed) {
  struct Case {
    std::int32_t used;
    bool h1, h2, h3;
  };
  // 7 is no count of lives: the hearts stay as the scene has them (all shown).
  for (const Case c : {Case{0, true, true, true}, Case{1, true, true, false},
                       Case{2, true, false, false}, Case{7, true, true, true}}) {
    testing_support::TestWorld fresh;
    fresh.save().set(keys::autoStart, c.used);
    MainMenuSelection::levelNo = 1;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    EXPECT_EQ(fresh.at("GamePlayButtons/Hearts/LifeHeart1").activeSelf(), c.h1) << c.used;
    EXPECT_EQ(fresh.at("GamePlayButtons/Hearts/LifeHeart2").activeSelf(), c.h2) << c.used;
    EXPECT_EQ(fresh.at("GamePlayButtons/Hearts/LifeHeart3").activeSelf(), c.h3) << c.used;
  }
}

TEST_F(PlayerZones, ASecondCrashZoneBeforeTheReleaseIsIgnored) {
  setKey(keys::coins, 100);
  startLevel(1);
  // With a save point and enough coins, a lost life puts the car back in place; otherwise the
  // level would reload. Each put-back costs 20 coins: 100, then 80, then 60.
  enter("SavePoint");
  enter("GameOver");
  ASSERT_EQ(key(keys::autoStart), 1);
  ASSERT_EQ(key(keys::coins), 80);
  // Straight back into the crash zone while the car is still held: nothing.
  player().onZoneEntered(zone("GameOver"));
  w.frames(1);
  EXPECT_EQ(key(keys::autoStart), 1);
  EXPECT_EQ(key(keys::coins), 80);
  w.seconds(0.6);  // released: the guard is down
  // With the guard down the same zone counts again, taking a second life and another 20 coins.
  enter("GameOver");
  EXPECT_EQ(key(keys::autoStart), 2);
  EXPECT_EQ(key(keys::coins), 60);
}

TEST_F(PlayerZones, TheThirdLostLifeFailsTheLevelTwoSecondsLater) {
  setKey(keys::autoStart, 2);
  // One coin short of the 20 that a put-back costs.
  setKey(keys::coins, 19);
  startLevel(1);
  const auto before = loads();
  enter("GameOver");
  EXPECT_EQ(key(keys::autoStart), 2);  // never above 2
  // Counted from the end of the slow-motion fall: no panel at 1.9 s, the panel at 2.1 s.
  w.seconds(1.9);
  EXPECT_FALSE(shown("LevelUI/LevelFailPanel"));
  w.seconds(0.2);
  EXPECT_TRUE(shown("LevelUI/LevelFailPanel"));
  EXPECT_EQ(timeScale(), 0.0);
  EXPECT_EQ(key(keys::autoStart), 0);
  // The load count has not moved, so the third loss ends the level where it stands instead of
  // reloading it.
  EXPECT_EQ(loads(), before);
  // The paid continue with 19 coins: only the too-few-coins message.
  gp().SetPositionsOfPlayer();
  EXPECT_TRUE(shown("LevelUI/MyMsg"));
  EXPECT_FALSE(shown("LevelUI/Msg2"));
  EXPECT_TRUE(shown("LevelUI/LevelFailPanel"));
}

TEST_F(PlayerZones, FireFailsTheLevelWithoutUsingALife) {
  startLevel(4);  // a level with burning barrels by the road
  auto* boom = player().explosionSound.get();
  // Fire has no put-back to wait for, so this returns after three frames and the particles are
  // still off.
  enter("fire");
  EXPECT_EQ(boom->playCount(), 1);
  EXPECT_TRUE(player().myExplosion->activeSelf());
  EXPECT_FALSE(player().myParticals->activeSelf());
  w.seconds(1.0);
  EXPECT_TRUE(player().myParticals->activeSelf());
  // Together with the second above this makes 2.9 s, and the next wait 3.1 s, so the panel comes
  // about three seconds after the fire.
  w.seconds(1.9);
  EXPECT_FALSE(shown("LevelUI/LevelFailPanel"));
  w.seconds(0.2);
  EXPECT_TRUE(shown("LevelUI/LevelFailPanel"));
  EXPECT_EQ(timeScale(), 0.0);
  EXPECT_EQ(key(keys::autoStart), 0);
}

TEST_F(PlayerZones, FinishBrakesHidesTheButtonsAndShowsTheRewardPanelLater) {
  startLevel(1);
  auto* finishSound = player().FireSound->getComponent<platform::AudioSource>();
  enter("Finish");
  EXPECT_FALSE(shown("GamePlayButtons"));
  EXPECT_TRUE(player().BreakBtn->pressed);
  EXPECT_TRUE(w.at("ChaseCamera").getComponent<platform::ChaseCamera>()->finishView);
  EXPECT_EQ(finishSound->playCount(), 1);
  EXPECT_TRUE(player().Cam->activeSelf());
  // The panel has to appear between 1.2 and 1.4 s after the car entered the finish, with the clock
  // still at full speed.
  w.seconds(1.2);
  EXPECT_FALSE(shown("LevelUI/RewardPanel"));
  w.seconds(0.2);
  EXPECT_TRUE(shown("LevelUI/RewardPanel"));
  EXPECT_EQ(timeScale(), 1.0);
}

TEST_F(PlayerZones, APausedFinishHolds) {
  startLevel(1);
  enter("Finish");
  gp().Pause();
  // Several times the finish delay, yet none of it counts: the panel still needs its wait after
  // Resume.
  w.seconds(5);
  EXPECT_FALSE(shown("LevelUI/RewardPanel"));
  gp().Resume();
  w.seconds(1.4);
  EXPECT_TRUE(shown("LevelUI/RewardPanel"));
}

TEST_F(PlayerZones, PickupsCountAndShowAfterTheFirstSecond) {
  setKey(keys::diamonds, 4);
  startLevel(1);
  // Kept before entering, because zone() returns the first active object with the tag. Once
  // collected, this one is off, and a second lookup could not return it.
  platform::SceneObject& pickup = zone("Diamonds");
  auto* coin = player().coinSound.get();
  enter("Diamonds");
  EXPECT_FALSE(pickup.activeSelf());
  EXPECT_EQ(key(keys::diamonds), 5);
  EXPECT_EQ(coin->playCount(), 1);
  EXPECT_FALSE(player().isCoins);  // the counter goes live one second after the start
  w.seconds(1.0);
  EXPECT_TRUE(player().isCoins);
  // The text shows the total, the 4 saved before the start plus this pickup.
  EXPECT_EQ(player().Coins->text, "5");
}

TEST_F(PlayerZones, HalfWayMarkerSwapsTheArrows) {
  startLevel(1);
  enter("half");
  EXPECT_FALSE(player().arrow1->activeSelf());
  EXPECT_TRUE(player().arrow2->activeSelf());
}

TEST_F(PlayerZones, BrakeButtonSetsTheCarsBrakeInput) {
  startLevel(1);
  auto* controller = car().getComponent<platform::CarController>();
  player().BrakebtnPressed();
  // An exact comparison is fine here, as 10000 and 0 are both held exactly by a float.
  EXPECT_EQ(controller->brakeInput, 10000.0f);
  player().Brakebtnrelease();
  EXPECT_EQ(controller->brakeInput, 0.0f);
}

TEST_F(PlayerZones, OnlyTheChosenCarIsTheDrivenOne) {
  startLevel(1, 3);
  // Compares addresses: the static instances of both the player script and the checkpoint
  // controller must sit on Car3 itself.
  EXPECT_EQ(&car(), &w.at("Cars/Car3"));
  EXPECT_EQ(&CheckpointController::Instance->object(), &w.at("Cars/Car3"));
  for (const char* other : {"Cars/Car1", "Cars/Car2", "Cars/Car4", "Cars/Car5", "Cars/Car6"})
    EXPECT_FALSE(w.at(other).activeSelf()) << other;
}

}  // namespace
