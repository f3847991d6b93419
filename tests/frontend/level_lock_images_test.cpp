// SPDX-License-Identifier: MIT
// The lock images on the real level-selection panel.
#include "frontend/level_lock_images.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"
#include "state/save_keys.h"
#include "tests/frontend/menu_fixture.h"

namespace {

// Opens the level-selection panel through the menu's own steps and checks which lock images show
// for a saved levels key. The key is written to the save, a frame is run, and the panel's
// LevelLockImages is then read. The last test looks at the same locks from the pointer's side,
// asking which button a press would reach.
struct LockCase {
  int levels;
  int open;  // highest level whose lock is hidden (1: every lock shown)
};

class Locks : public MenuScene, public testing::WithParamInterface<LockCase> {};

TEST_P(Locks, HideTheLocksOfOpenLevelsOnly) {
  const LockCase& c = GetParam();
  w.save().set(keys::levels, c.levels);
  say("play");
  say("select");
  say("freemode");
  w.frames(1);
  auto* locks = w.at("Menu/LevelPanel").getComponent<LevelLockImages>();
  // Level 1 has no lock, so 19 images serve levels 2 to 20 and level n is at index n - 2. The
  // check is fatal because the loop below indexes by it.
  ASSERT_EQ(locks->levels.size(), 19u);
  EXPECT_EQ(LevelLockImages::Instance.get(), locks);
  for (int level = 2; level <= 20; ++level)
    EXPECT_EQ(locks->levels[level - 2]->activeSelf(), level > c.open) << "level " << level;
  // The log shows the key as saved, not limited to the range: 1000 gives "No: 1000".
  EXPECT_EQ(w.log().lines().back(), "No: " + std::to_string(c.levels));
}

// With 5, the locks of levels 2 to 5 are hidden and 6 to 20 show. Values below 2 hide none, and
// those above 20 act as 20.
INSTANTIATE_TEST_SUITE_P(Keys, Locks,
                         testing::Values(LockCase{0, 1}, LockCase{1, 1}, LockCase{5, 5},
                                         LockCase{20, 20}, LockCase{21, 20}, LockCase{1000, 20},
                                         LockCase{-3, 1}));

using LockDisplay = MenuScene;

TEST_F(LockDisplay, RaisedKeyShowsNextFrameAndALoweredOneReshowsNothing) {
  say("play");
  say("select");
  say("freemode");
  w.frames(1);
  auto* locks = w.at("Menu/LevelPanel").getComponent<LevelLockImages>();
  EXPECT_TRUE(locks->levels[2]->activeSelf());
  w.save().set(keys::levels, 4);
  w.frames(1);
  EXPECT_FALSE(locks->levels[2]->activeSelf());
  EXPECT_TRUE(locks->levels[3]->activeSelf());
  // Index 2 is level 4. Its lock stays hidden after the key drops to 1, because a lower key does
  // not bring a lock back.
  w.save().set(keys::levels, 1);
  w.frames(1);
  EXPECT_FALSE(locks->levels[2]->activeSelf());
}

TEST_F(LockDisplay, LockedLevelButtonCannotBePressed) {
  w.save().set(keys::levels, 3);
  say("play");
  say("select");
  say("freemode");
  w.frames(1);
  auto centre = [&](int n) {
    return platform::widgetCentre(
        *w.at("Menu/LevelPanel/Level" + std::to_string(n)).getComponent<platform::Widget>());
  };
  for (int n : {1, 2, 3})
    EXPECT_EQ(platform::buttonAt(w.world(), centre(n)),
              w.at("Menu/LevelPanel/Level" + std::to_string(n)).getComponent<platform::Button>())
        << n;
  // With the key at 3, level 4 is the first locked one; a press at its centre reaches no button at
  // all.
  for (int n : {4, 12, 20}) EXPECT_EQ(platform::buttonAt(w.world(), centre(n)), nullptr) << n;
}

}  // namespace
