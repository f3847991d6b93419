// SPDX-License-Identifier: MIT
// The stunt score in the level: a car dropped onto the road lands its airtime, the pop-ups say
// so, a lost life loses the combo under way but not the score banked, the score crosses a
// reload after a lost life, and the finished run's score is the save's best of its level and car
// from one start of the game to the next, on the level-complete panel beside the game's figures.
#include "level/stunt_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/physics/rigidbody.h"
#include "props/fan_physice_based.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

class StuntLevel : public LevelScene {
 protected:
  StuntScore& stunts() { return *StuntScore::Instance.get(); }
  std::string trickLine() {
    return w.at("GamePlayButtons/Stunts/Trick/Text").getComponent<platform::Text>()->text;
  }
  std::string comboLine() {
    return w.at("GamePlayButtons/Stunts/Combo/Text").getComponent<platform::Text>()->text;
  }
  bool trickShown() { return shown("GamePlayButtons/Stunts/Trick"); }

  void start(int level = 1) {
    setKey("CameraChecking", 1);  // no intro: the car is handed over at once
    startLevel(level);
    w.seconds(1.0);
  }
  // Lifts the car straight up off the road; from eight metres it is back on its wheels a
  // little over a second later.
  void drop(float metres = 8.0f) {
    car().transform().setPosition(car().transform().position() + glm::vec3(0.0f, metres, 0.0f));
    w.seconds(1.8);
  }
  void finish() {
    enter("Finish");
    w.seconds(2.0);
  }
  std::string panelLine() {
    return w.at("LevelUI/LevelCompletePanel/RunResult/Stunts").getComponent<platform::Text>()->text;
  }
  bool logged(const std::string& line) {
    const auto& lines = w.log().lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(StuntLevel, ADropLandsAirtimeThatPopsUpAndIsBankedOnceTheChainRunsOut) {
  start();
  EXPECT_FALSE(trickShown());
  drop();
  ASSERT_TRUE(trickShown());
  EXPECT_EQ(trickLine().rfind("AIR 1.", 0), 0u) << trickLine();
  EXPECT_EQ(stunts().score(), 0) << "the chain may still grow";
  ASSERT_EQ(stunts().combo().chainLength(), 1);
  const std::int32_t value = stunts().combo().chainValue();
  EXPECT_GT(value, 0);
  w.seconds(StuntCombo::kChainSeconds);
  EXPECT_EQ(stunts().score(), value);
  EXPECT_EQ(comboLine(), "STUNTS " + StuntScore::points(value));
  w.seconds(stunts().popupSeconds);
  EXPECT_FALSE(trickShown()) << "a pop-up goes after a moment";
  EXPECT_FALSE(shown("GamePlayButtons/Stunts/Combo"));
}

TEST_F(StuntLevel, TwoDropsInAChainAreAComboWorthTwiceTheirSum) {
  start();
  drop();
  const std::int32_t first = stunts().combo().chainValue();
  drop();  // within the chain's time of the first landing
  ASSERT_EQ(stunts().combo().chainLength(), 2);
  EXPECT_EQ(comboLine().rfind("COMBO x2", 0), 0u) << comboLine();
  const std::int32_t chain = stunts().combo().chainValue();
  EXPECT_GT(chain, 2 * first);
  w.seconds(StuntCombo::kChainSeconds);
  EXPECT_EQ(stunts().score(), chain);
}

TEST_F(StuntLevel, ALostLifeLosesTheComboUnderWayButNotTheScoreBanked) {
  setKey("coins", 100);  // put back in place, no reload
  start();
  enter("SavePoint");
  drop();
  w.seconds(StuntCombo::kChainSeconds);
  const std::int32_t banked = stunts().score();
  ASSERT_GT(banked, 0);
  drop();
  ASSERT_EQ(stunts().combo().chainLength(), 1);
  enter("GameOver");
  ASSERT_EQ(key("AutoStart"), 1);
  EXPECT_EQ(comboLine(), "COMBO LOST");
  w.seconds(StuntCombo::kChainSeconds + 1.0);
  EXPECT_EQ(stunts().score(), banked);
  EXPECT_EQ(stunts().combo().chainLength(), 0);
}

TEST_F(StuntLevel, TheScoreCrossesAReloadAfterALostLifeAndARestartBeginsAtNought) {
  start();
  drop();
  w.seconds(StuntCombo::kChainSeconds);
  const std::int32_t banked = stunts().score();
  ASSERT_GT(banked, 0);
  // The paid continue's reload: the car starts again at its saved pose.
  GamePlay::isCheck = true;
  w.world().requestLoad(level_testing::kLevelScene);
  w.frames(2);
  w.seconds(1.0);
  EXPECT_EQ(stunts().score(), banked);
  gp().Restart();
  w.frames(2);
  w.seconds(1.0);
  EXPECT_EQ(stunts().score(), 0);
}

TEST_F(StuntLevel, AFastPassOverATurningFanIsANearMiss) {
  start(4);
  FanPhysiceBased* fan = world().componentsOf<FanPhysiceBased>().at(0);
  // Just over its hub, clear of the blade whichever way it points, and going fast.
  car().transform().setPosition(fan->transform().position() + glm::vec3(0.0f, 2.4f, 0.0f));
  w.frames(1);
  auto* body = car().getComponent<platform::Rigidbody>();
  ASSERT_NE(body, nullptr);
  body->setVelocity(car().transform().rotation() * glm::vec3(0.0f, 0.0f, 20.0f));
  w.seconds(0.6);
  EXPECT_TRUE(logged("stunt: NEAR MISS +150"));
}

// One start of the game over the data folder `dir`: level 1 with `drops` drops, finished before
// the last chain runs out, and the level-complete panel's stunt line once it shows.
struct Played {
  std::int32_t score = 0;
  bool newBest = false;
  std::string line;
  std::string figures;  // the game's own figures on the panel, which the score leaves alone
};

Played playLevelOne(const std::filesystem::path& dir, int drops) {
  testing_support::TestWorld w({dir});
  w.save().set("CameraChecking", 1);
  MainMenuSelection::levelNo = 1;
  MainMenuSelection::carNumber = 1;
  w.start(level_testing::kLevelScene);
  w.frames(1);
  w.seconds(1.0);
  platform::SceneObject& car = PlayerScript::Instance->object();
  for (int i = 0; i < drops; ++i) {
    car.transform().setPosition(car.transform().position() + glm::vec3(0.0f, 8.0f, 0.0f));
    w.seconds(1.8);
  }
  platform::SceneObject& finish = w.at("@LevelSeletion:levels[0]/~Finish");
  car.transform().setPosition(finish.transform().position());
  w.seconds(2.0);
  GamePlay::Instance->ClickOnConformed();
  w.seconds(1.0);
  Played p;
  p.score = StuntScore::Instance->score();
  p.newBest = StuntScore::Instance->newBest();
  p.line = w.at("LevelUI/LevelCompletePanel/RunResult/Stunts").getComponent<platform::Text>()->text;
  for (const char* f : {"Text1/TIME", "Text2/SAVEPOINTS", "Text3/NOCRASH", "Text4/TOTAL"})
    p.figures +=
        w.at(std::string("LevelUI/LevelCompletePanel/") + f).getComponent<platform::Text>()->text +
        "|";
  w.save().commitFrame();
  return p;
}

TEST(StuntBest, TheFinishBanksTheChainAndTheBestScoreOutlivesTheGame) {
  testing_support::TempDir dir;
  const Played first = playLevelOne(dir.path(), 2);
  ASSERT_GT(first.score, 0) << "the finish banks the chain under way";
  EXPECT_TRUE(first.newBest);
  EXPECT_EQ(first.line, "STUNTS " + StuntScore::points(first.score) + "   NEW BEST");

  const Played plain = playLevelOne(dir.path(), 0);  // the game started again, no tricks
  EXPECT_EQ(plain.score, 0);
  EXPECT_FALSE(plain.newBest);
  EXPECT_EQ(plain.line, "STUNTS 0   BEST " + StuntScore::points(first.score));
  EXPECT_EQ(plain.figures, first.figures) << "the level's own figures do not count stunts";

  const Played better = playLevelOne(dir.path(), 3);
  EXPECT_GT(better.score, first.score);
  EXPECT_TRUE(better.newBest);
  testing_support::TestWorld after({dir.path()});
  EXPECT_EQ(after.save().runs().bestStunts(1, 1), better.score);
  EXPECT_EQ(after.save().runs().bestStunts(1, 2), 0) << "another car's best is its own";
}

}  // namespace
