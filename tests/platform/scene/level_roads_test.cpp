// SPDX-License-Identifier: MIT
// The levels' roads read ahead from the level files are the roads their levels lay out: with
// them made ahead, no level of the game builds its road's tree when it starts.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/physics_service.h"
#include "state/selection.h"
#include "tests/support/test_world.h"

namespace {

TEST(LevelRoads, EveryLevelStartsWithItsTreeMadeAhead) {
  testing_support::TestWorld t;
  const auto roads = t.host().scenes().levelRoads(2);
  ASSERT_EQ(roads.size(), 20u);
  t.host().prepareRoads(2);
  t.host().physics().waitForTrees();
  const platform::PhysicsService& physics = t.host().physics();
  EXPECT_EQ(physics.treeCounts().madeAhead, 20u);
  MainMenuSelection::carNumber = 1;
  for (int level = 1; level <= 20; ++level) {
    MainMenuSelection::levelNo = level;
    t.start(2);
    t.frames(1);
    EXPECT_EQ(physics.treeCounts().built, 0u) << "level " << level;
    EXPECT_EQ(physics.treeCounts().takenAhead, static_cast<std::size_t>(level))
        << "level " << level;
  }
}

TEST(LevelRoads, ASceneWithoutLevelsOrNoSceneHasNone) {
  testing_support::TestWorld t;
  EXPECT_TRUE(t.host().scenes().levelRoads(1).empty());
  EXPECT_TRUE(t.host().scenes().levelRoads(7).empty());
  EXPECT_TRUE(t.host().scenes().levelRoads(-1).empty());
}

}  // namespace
