// SPDX-License-Identifier: MIT
// Every level proven finishable by driving: the autopilot plays it from a fresh save the way
// `--autoplay --level N` does, and the run's record and the save file say how it went.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/autoplay_run.h"
#include "platform/save/save_store.h"
#include "state/selection.h"
#include "tests/support/sanitizers.h"
#include "tests/support/test_world.h"

namespace {

using testing_support::TempDir;
using testing_support::TestWorld;

constexpr int kLevelScene = 2;
// Game time a level may take, intro and level-end panels included, before the test gives up.
constexpr double kCapSeconds = 900.0;

struct Played {
  LevelResult result;
  bool ended = false;
  std::int32_t savedLevels = 0;
  std::int32_t savedCoins = 0;
};

Played play(int level, int car, std::uint64_t seed = 1, double fps = 60.0) {
  TempDir dir;
  Played p;
  {
    TestWorld w({.dataDir = dir.path(), .fps = fps, .seed = seed});
    MainMenuSelection::levelNo = level;
    MainMenuSelection::carNumber = car;
    w.start(kLevelScene);
    auto run = AutoplayRun::follow(w.host(), {.out = nullptr});
    const int cap = static_cast<int>(kCapSeconds * w.host().options().fps);
    for (int i = 0; i < cap && !run->done(); ++i) w.frames(1);
    p.ended = run->done();
    if (!run->results().empty()) p.result = run->results().back();
  }
  // What a later run of the game would find.
  platform::SaveStore saved;
  saved.open(dir.path());
  p.savedLevels = saved.get("levels");
  p.savedCoins = saved.get("coins");
  return p;
}

std::string told(const LevelResult& r) { return levelLine(r) + "\n" + resultsTable({r}); }

// A clean run: over the finish with every save point and the half-way marker behind it, no
// life lost, no crash or fire zone touched, inside the limit with the margin the levels
// promise, and the level's reward in the save.
void expectCleanFinish(const Played& p, int level) {
  const LevelResult& r = p.result;
  ASSERT_TRUE(p.ended) << "level " << level << " did not end within " << kCapSeconds << " s";
  ASSERT_TRUE(r.finished) << told(r);
  EXPECT_EQ(r.livesLost, 0) << told(r);
  EXPECT_EQ(r.crashZones, 0) << told(r);
  EXPECT_EQ(r.fires, 0) << told(r);
  EXPECT_GE(r.savePointsOnTrack, 2) << told(r);
  EXPECT_EQ(r.savePoints, r.savePointsOnTrack) << told(r);
  EXPECT_TRUE(r.halfWay) << told(r);
  if (r.limit) {
    EXPECT_LE(r.time, 0.85 * *r.limit) << told(r);
  }
  EXPECT_EQ(p.savedLevels, level + 1) << told(r);
  // From a fresh save the balance is the bonus (500..800) plus the score total (490..817).
  EXPECT_GE(p.savedCoins, 990) << told(r);
  EXPECT_LE(p.savedCoins, 1617) << told(r);
  EXPECT_EQ(p.savedCoins, r.coins) << told(r);
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, FinishesCleanlyWithCarOne) {
  const Played p = play(GetParam(), 1);
  expectCleanFinish(p, GetParam());
  // The medals were set from this very run (tools/set-medals.py): it earns at least silver,
  // and it still drives the par they came from, so the level files' gold is still a chase.
  const LevelResult& r = p.result;
  EXPECT_TRUE(r.medal == "SILVER" || r.medal == "GOLD") << told(r);
  EXPECT_GT(r.par, 0.0) << told(r);
  EXPECT_NEAR(r.runTime, r.par, 0.03 * r.par)
      << "the autopilot's time moved: run tools/set-medals.py\n"
      << told(r);
}

INSTANTIATE_TEST_SUITE_P(Level, EveryLevel, ::testing::Range(1, 21),
                         [](const auto& info) { return std::to_string(info.param); });

class EveryCar : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(EveryCar, FinishesCleanly) {
  const auto [level, car] = GetParam();
  if (testing_support::kUnderSanitizers && car != 4)
    GTEST_SKIP() << "under the sanitizers these levels are driven with car 4 only";
  expectCleanFinish(play(level, car), level);
}

INSTANTIATE_TEST_SUITE_P(LevelCar, EveryCar,
                         ::testing::Combine(::testing::Values(2, 6, 11, 16, 20),
                                            ::testing::Values(2, 3, 4)),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "_car" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The display's frame rate only changes how often the inputs are read; the levels with long
// jumps (14 to 20) are the ones where that decided how a car came down.
class EveryFrameRate : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(EveryFrameRate, FinishesCleanly) {
  const auto [level, fps] = GetParam();
  if (testing_support::kUnderSanitizers && fps != 240)
    GTEST_SKIP() << "under the sanitizers each level runs at 240 fps only";
  expectCleanFinish(play(level, 1, 1, fps), level);
}

INSTANTIATE_TEST_SUITE_P(LevelFps, EveryFrameRate,
                         ::testing::Combine(::testing::Range(14, 21),
                                            ::testing::Values(120, 144, 240)),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "_fps" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The all-levels run passes through the menu after level 10, whose start chooses car 1; the
// run still drives the car it was asked for.
TEST(Autoplay, AllLevelsKeepsItsCarThroughTheMenu) {
  TempDir dir;
  TestWorld w({.dataDir = dir.path()});
  MainMenuSelection::levelNo = 10;
  MainMenuSelection::carNumber = 3;
  w.start(kLevelScene);
  auto run = AutoplayRun::follow(w.host(), {.allLevels = true, .out = nullptr});
  const int cap = static_cast<int>(2 * kCapSeconds * w.host().options().fps);
  for (int i = 0; i < cap && run->results().size() < 2; ++i) w.frames(1);
  ASSERT_EQ(run->results().size(), 2u);
  EXPECT_EQ(run->results()[1].level, 11);
  for (const LevelResult& r : run->results()) EXPECT_EQ(r.car, 3) << told(r);
}

// The same level, seed and inputs finish on the same frame and pay the same coins.
TEST(Autoplay, SameSeedSameFinish) {
  const Played a = play(20, 1, 7);
  const Played b = play(20, 1, 7);
  ASSERT_TRUE(a.result.finished) << told(a.result);
  EXPECT_EQ(a.result.time, b.result.time);
  EXPECT_EQ(a.result.coins, b.result.coins);
}

}  // namespace
