// SPDX-License-Identifier: MIT
// The run-wide values of this folder that scenarios may read and write; the selection is read
// and written under the menu's class name, as the menu's own fields are.
#include "state/state_classes.h"

#include "platform/engine/reflection.h"
#include "state/selection.h"

void registerStateClasses() {
  auto& r = platform::Registry::instance();
  r.addStatic("MainMenu", "levelNo", &MainMenuSelection::levelNo);
  r.addStatic("MainMenu", "carNumber", &MainMenuSelection::carNumber);
  r.addStatic("MainMenu", "soundNo", &MainMenuSelection::soundNo);
}
