// SPDX-License-Identifier: MIT
// The level selection's record lines: best over the cars, shown on the real panel.
#include "frontend/level_records.h"

#include <gtest/gtest.h>

#include "platform/ui/icon.h"
#include "platform/ui/text.h"
#include "tests/frontend/menu_fixture.h"

namespace {

TEST(LevelRecordsLine, TheFastestTimeAndTheBestMedalOverEveryCar) {
  struct Run {
    std::int32_t car, ms, medal;
  };
  struct Case {
    std::vector<Run> runs;
    const char* shown;
  };
  const Case cases[] = {
      {{}, ""},
      {{{1, 41020, 0}}, "0:41.02"},
      {{{1, 23400, 3}}, "GOLD 0:23.40"},
      {{{2, 30000, 1}, {4, 27000, 2}}, "SILVER 0:27.00"},
      // the medal of one car and the time of another: each is that level's best
      {{{1, 26000, 3}, {3, 25000, 2}}, "GOLD 0:25.00"},
      {{{5, 1000, 3}}, ""},  // not a car of the game
  };
  for (const Case& c : cases) {
    platform::RunRecords runs;
    for (const Run& r : c.runs) runs.offer(7, r.car, {r.ms, {}, {}, r.medal});
    runs.offer(8, 1, {1000, {}, {}, 3});  // another level's run changes nothing
    EXPECT_EQ(LevelRecords::line(runs, 7), c.shown) << c.shown;
  }
}

using LevelRecordsPanel = MenuScene;

TEST_F(LevelRecordsPanel, EachLevelButtonShowsItsRecordWhenTheSelectionOpens) {
  w.save().runs().offer(1, 1, {24780, {}, {}, 2});
  w.save().runs().offer(3, 2, {40000, {}, {}, 0});
  say("play");
  say("select");
  say("freemode");
  w.frames(1);
  auto text = [&](int n) {
    return w.at("Menu/LevelPanel/Level" + std::to_string(n) + "/Record")
        .getComponent<platform::Text>()
        ->text;
  };
  EXPECT_EQ(text(1), "SILVER 0:24.78");
  EXPECT_EQ(text(2), "");
  EXPECT_EQ(text(3), "0:40.00");
  EXPECT_EQ(text(20), "");
  // Only a level with a medal shows one, in its metal.
  auto medal = [&](int n) {
    return w.at("Menu/LevelPanel/Level" + std::to_string(n) + "/Medal")
        .getComponent<platform::Icon>();
  };
  EXPECT_TRUE(medal(1)->isActiveAndEnabled());
  EXPECT_GT(medal(1)->color.b, 0.8f) << "silver, not gold";
  EXPECT_FALSE(medal(2)->isActiveAndEnabled()) << "never finished";
  EXPECT_FALSE(medal(3)->isActiveAndEnabled()) << "finished without a medal";
}

TEST_F(LevelRecordsPanel, AMedalWonSinceShowsTheNextTimeTheSelectionOpens) {
  say("play");
  say("select");
  say("freemode");
  w.frames(1);
  const platform::Icon* medal = w.at("Menu/LevelPanel/Level2/Medal").getComponent<platform::Icon>();
  EXPECT_FALSE(medal->isActiveAndEnabled());
  w.save().runs().offer(2, 3, {30000, {}, {}, 3});
  say("backfromlevel");
  w.frames(1);
  say("freemode");
  w.frames(1);
  EXPECT_TRUE(medal->isActiveAndEnabled());
  EXPECT_LT(medal->color.b, 0.5f) << "gold";
}

}  // namespace
