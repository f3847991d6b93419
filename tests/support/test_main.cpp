// SPDX-License-Identifier: MIT
// The main of every test program that links the game: the game's classes are registered before
// the first test, as the program registers them before its first scene.
#include <gtest/gtest.h>

#include "app/game_classes.h"

int main(int argc, char** argv) {
  registerGameClasses();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
