// SPDX-License-Identifier: MIT
// Lets scenarios read and write the selection fields under the menu's class name.
#include "state/selection.h"

#include "platform/engine/reflection.h"

namespace {
[[maybe_unused]] const bool registered = [] {
  auto& r = platform::Registry::instance();
  r.addStatic("MainMenu", "levelNo", &MainMenuSelection::levelNo);
  r.addStatic("MainMenu", "carNumber", &MainMenuSelection::carNumber);
  r.addStatic("MainMenu", "soundNo", &MainMenuSelection::soundNo);
  return true;
}();
}  // namespace
