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
  int roads = 0;
  t.host().scenes().levelRoads(2, [&](auto) { return ++roads > 0; });
  ASSERT_EQ(roads, 20);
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
  for (int scene : {1, 7, -1}) {
    int roads = 0;
    t.host().scenes().levelRoads(scene, [&](auto) { return ++roads > 0; });
    EXPECT_EQ(roads, 0) << "scene " << scene;
  }
  // Asked to stop, it stops.
  int roads = 0;
  t.host().scenes().levelRoads(2, [&](auto) { return ++roads < 3; });
  EXPECT_EQ(roads, 3);
}

}  // namespace
