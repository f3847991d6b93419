// SPDX-License-Identifier: MIT
// Lost lives and the paid continue, on the real level scene: every branch with 19, 20 and 50
// coins, with and without a save point, and what the next reload does after each.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "level/checkpoint_controller.h"
#include "level/game_play.h"
#include "platform/physics/rigidbody.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

class Respawn : public LevelScene {
 protected:
  glm::vec3 pos() { return car().transform().position(); }
  glm::vec3 startPoint() {
    return w
        .at("@LevelSeletion:levels[" + std::to_string(MainMenuSelection::levelNo - 1) +
            "]/StartPoint")
        .transform()
        .position();
  }
  // Runs the reload that a respawn asked for, and the new scene's start pass.
  void reload() { w.frames(2); }
  static float dist(glm::vec3 a, glm::vec3 b) { return glm::length(a - b); }
};

struct LostLife {
  std::int32_t coins;
  bool savePoint;
  bool reloads;
  std::int32_t coinsAfter;
};

class LostLifeTable : public Respawn, public ::testing::WithParamInterface<LostLife> {};

TEST_P(LostLifeTable, PutsBackOrReloads) {
  const LostLife c = GetParam();
  setKey(keys::coins, c.coins);
  startLevel(5);
  glm::vec3 savePose{0.0f};
  if (c.savePoint) {
    savePose = zone("SavePoint").transform().position();
    enter("SavePoint");
    ASSERT_TRUE(CheckpointController::isCheckpoint);
  }
  const auto before = loads();
  enter("GameOver");
  EXPECT_EQ(key(keys::autoStart), 1);
  EXPECT_EQ(key(keys::coins), c.coinsAfter);
  EXPECT_TRUE(shown("LevelUI/WaitMsg") || c.reloads);
  if (!c.reloads) {
    EXPECT_EQ(loads(), before);
    EXPECT_LT(dist(pos(), savePose), 0.05f);
    EXPECT_TRUE(car().getComponent<platform::Rigidbody>()->isKinematic);
    EXPECT_EQ(key(keys::cameraChecking), 1);
    EXPECT_TRUE(GamePlay::isCheck);
    EXPECT_TRUE(player().AutoChecker);
    // Held half a second, then released with the crash guard cleared and two hearts.
    w.seconds(0.6);
    EXPECT_FALSE(car().getComponent<platform::Rigidbody>()->isKinematic);
    EXPECT_FALSE(player().AutoChecker);
    EXPECT_FALSE(shown("GamePlayButtons/Hearts/LifeHeart3"));
    EXPECT_TRUE(shown("GamePlayButtons/Hearts/LifeHeart2"));
    w.seconds(1.5);
    EXPECT_FALSE(shown("LevelUI/WaitMsg"));
  } else {
    reload();
    EXPECT_EQ(loads(), before + 1);
    EXPECT_EQ(key(keys::cameraChecking), 0);
    // Back at the level's start with two lives left and the request consumed.
    EXPECT_LT(dist(pos(), startPoint()), 0.05f);
    EXPECT_FALSE(GamePlay::isCheck);
    EXPECT_FALSE(CheckpointController::isCheckpoint && c.coins >= 20);
    EXPECT_TRUE(shown("GamePlayButtons/Hearts/LifeHeart2"));
    EXPECT_FALSE(shown("GamePlayButtons/Hearts/LifeHeart3"));
    EXPECT_FALSE(player().AutoChecker);
  }
}

// A crash zone right at the save point: the lost life puts the car back inside the zone it just
// crashed into. The half-second hold and the release switch the car between frozen and free;
// the car never left the zone, so the release is not a second crash.
TEST_F(Respawn, AReleaseInsideTheCrashZoneTheCarNeverLeftCostsNothing) {
  setKey(keys::coins, 50);
  startLevel(5);
  platform::SceneObject& savePoint = zone("SavePoint");
  const glm::vec3 savePose = savePoint.transform().position();
  enter("SavePoint");
  ASSERT_TRUE(CheckpointController::isCheckpoint);
  platform::SceneObject& crash = zone("GameOver");
  crash.transform().setPosition(savePose);
  w.frames(1);
  enter("GameOver");
  ASSERT_EQ(key(keys::autoStart), 1);
  ASSERT_EQ(key(keys::coins), 30);
  ASSERT_LT(dist(pos(), savePose), 0.05f);
  ASSERT_TRUE(car().getComponent<platform::Rigidbody>()->isKinematic);
  w.seconds(1.5);
  EXPECT_FALSE(car().getComponent<platform::Rigidbody>()->isKinematic) << "never released";
  EXPECT_EQ(key(keys::autoStart), 1) << "the release counted as a second crash";
  EXPECT_EQ(key(keys::coins), 30);
  EXPECT_TRUE(shown("GamePlayButtons/Hearts/LifeHeart2"));
  // Leaving the zone and coming back is a crash again, as it should be.
  car().transform().setPosition(savePose + glm::vec3(0.0f, 200.0f, 0.0f));
  w.frames(3);
  enter("GameOver");
  EXPECT_EQ(key(keys::autoStart), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Coins, LostLifeTable,
    ::testing::Values(LostLife{50, true, false, 30}, LostLife{20, true, false, 0},
                      LostLife{19, true, true, 19}, LostLife{50, false, true, 50},
                      LostLife{20, false, true, 20}, LostLife{19, false, true, 19}));

TEST_F(Respawn, AfterAPutBackTheNextReloadStartsAtTheSavePointAndSkipsTheIntro) {
  setKey(keys::coins, 30);
  startLevel(2);
  const glm::vec3 savePose = zone("SavePoint").transform().position();
  enter("SavePoint");
  enter("GameOver");  // 30 -> 10 coins, put back in place
  w.seconds(0.6);
  ASSERT_EQ(key(keys::coins), 10);
  enter("GameOver");  // second life, too few coins: reload
  EXPECT_EQ(key(keys::autoStart), 2);
  reload();
  EXPECT_LT(dist(pos(), savePose), 0.05f);
  EXPECT_EQ(key(keys::coins), 10);
  EXPECT_EQ(w.log().lines().back(), " Check Point is Now Working ....");
  // "CameraChecking" stayed 1: the chase camera and the controls are on at once.
  EXPECT_TRUE(w.at("VkCanvas").getComponent<platform::Canvas>()->enabled());
  EXPECT_TRUE(shown("GamePlayButtons/Hearts/LifeHeart1"));
  EXPECT_FALSE(shown("GamePlayButtons/Hearts/LifeHeart2"));
}

TEST_F(Respawn, RestartAfterAPutBackStartsAtTheSavePointWithTheIntro) {
  setKey(keys::coins, 50);
  startLevel(2);
  const glm::vec3 savePose = zone("SavePoint").transform().position();
  enter("SavePoint");
  enter("GameOver");
  w.seconds(0.6);
  gp().Restart();
  reload();
  EXPECT_LT(dist(pos(), savePose), 0.05f);
  EXPECT_EQ(key(keys::autoStart), 0);
  EXPECT_FALSE(w.at("VkCanvas").getComponent<platform::Canvas>()->enabled());
}

struct Continue {
  std::int32_t coins;
  bool savePoint;
  bool reloads;
  std::int32_t coinsAfter;
  bool tooFewMsg, noSavePointMsg;
};

class PaidContinueTable : public Respawn, public ::testing::WithParamInterface<Continue> {};

TEST_P(PaidContinueTable, FromTheFailPanel) {
  const Continue c = GetParam();
  setKey(keys::coins, c.coins);
  startLevel(7);
  if (c.savePoint) enter("SavePoint");
  gp().LevelFail();
  const auto before = loads();
  gp().SetPositionsOfPlayer();
  EXPECT_EQ(key(keys::coins), c.coinsAfter);
  EXPECT_EQ(shown("LevelUI/MyMsg"), c.tooFewMsg);
  EXPECT_EQ(shown("LevelUI/Msg2"), c.noSavePointMsg);
  if (c.reloads) {
    EXPECT_FALSE(shown("LevelUI/LevelFailPanel"));
    EXPECT_EQ(timeScale(), 1.0);
    reload();
    EXPECT_EQ(loads(), before + 1);
    EXPECT_TRUE(shown("GamePlayButtons/Hearts/LifeHeart3"));  // all three lives
    EXPECT_FALSE(CheckpointController::isCheckpoint);
  } else {
    w.frames(2);
    EXPECT_EQ(loads(), before);
    EXPECT_TRUE(shown("LevelUI/LevelFailPanel"));
    EXPECT_EQ(timeScale(), 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Coins, PaidContinueTable,
                         ::testing::Values(Continue{19, true, false, 19, true, false},
                                           Continue{19, false, false, 19, true, false},
                                           Continue{100, false, false, 100, false, true},
                                           Continue{50, true, true, 30, false, false},
                                           Continue{20, true, true, 0, true, false}));

TEST_F(Respawn, PaidContinueReloadsAtTheSavePointThenALostLifeReturnsThereFree) {
  setKey(keys::coins, 60);
  startLevel(3);
  const glm::vec3 savePose = zone("SavePoint").transform().position();
  enter("SavePoint");
  gp().LevelFail();
  gp().SetPositionsOfPlayer();
  reload();
  EXPECT_LT(dist(pos(), savePose), 0.05f);
  EXPECT_EQ(key(keys::coins), 40);
  // The flag is clear, the pose is still the save point's: a lost life with coins reloads
  // free of charge at that same save point.
  enter("GameOver");
  reload();
  EXPECT_EQ(key(keys::coins), 40);
  EXPECT_LT(dist(pos(), savePose), 0.05f);
}

TEST_F(Respawn, PaidContinueThenALostLifeWithFewCoinsRestartsFromTheStart) {
  setKey(keys::coins, 30);
  startLevel(3);
  enter("SavePoint");
  gp().LevelFail();
  gp().SetPositionsOfPlayer();  // 10 coins left
  reload();
  enter("GameOver");
  reload();
  EXPECT_LT(dist(pos(), startPoint()), 0.05f);
}

TEST_F(Respawn, NextLevelNeverStartsAtTheSavePointOfALevelLeftByTheMenu) {
  setKey(keys::coins, 50);
  startLevel(1);
  enter("SavePoint");
  enter("GameOver");  // put back: isCheck stays set
  w.seconds(0.6);
  gp().Menu();
  w.frames(1);
  MainMenuSelection::levelNo = 2;
  w.start(level_testing::kLevelScene);
  w.frames(1);
  EXPECT_LT(dist(pos(), startPoint()), 0.05f);
  enter("GameOver");  // no save point passed here: a free reload, not a charged put-back
  EXPECT_EQ(key(keys::coins), 30);
}

}  // namespace

namespace {

// Nothing a player presses turns a car back onto its wheels: lying on its roof costs a life
// after a few seconds, as a fall does, while a car standing on its wheels costs nothing.
TEST_F(Respawn, ACarLeftOnItsRoofLosesALifeAndIsPutBackAtTheSavePoint) {
  setKey(keys::coins, 50);
  startLevel(5);
  const glm::vec3 savePose = zone("SavePoint").transform().position();
  enter("SavePoint");
  w.seconds(5);  // on its wheels and still, through the intro and after
  EXPECT_EQ(key(keys::autoStart), 0);

  const glm::vec3 road = savePose + glm::vec3(0.0f, 1.5f, 0.0f);
  car().transform().setPosition(road);
  car().transform().setRotation(car().transform().rotation() *
                                glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 0.0f, 1.0f)));
  w.seconds(2.0);
  EXPECT_EQ(key(keys::autoStart), 0) << "a moment on the roof is not yet a lost life";
  w.seconds(2.0);
  EXPECT_EQ(key(keys::autoStart), 1);
  awaitPutBack();
  EXPECT_LT(dist(pos(), savePose), 0.5f);
  EXPECT_GT((car().transform().rotation() * glm::vec3(0.0f, 1.0f, 0.0f)).y, 0.9f)
      << "put back on its wheels";
}

}  // namespace
