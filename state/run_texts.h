// SPDX-License-Identifier: MIT
// How run times and medals read on screen, shared by the level's HUD and panels and the menu's
// level selection.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// "M:SS.CC", hundredths cut (never rounded up to a time not yet driven); below 0 reads 0.
inline std::string runTimeText(std::int32_t ms) {
  if (ms < 0) ms = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d.%02d", ms / 60000, ms / 1000 % 60, ms / 10 % 100);
  return buf;
}

// 0 none, 1 bronze, 2 silver, 3 gold: "", "BRONZE", "SILVER", "GOLD".
inline std::string medalText(std::int32_t medal) {
  switch (medal) {
    case 3:
      return "GOLD";
    case 2:
      return "SILVER";
    case 1:
      return "BRONZE";
    default:
      return "";
  }
}
