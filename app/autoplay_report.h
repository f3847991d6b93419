// SPDX-License-Identifier: MIT
// What an autopilot run reports: one record per level played, its one-line verdict and the
// table of all levels at the end.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct LevelResult {
  int level = 0;
  int car = 1;
  bool finished = false;
  double time = 0.0;         // game seconds from the level's start to the finish or the failure
  std::optional<int> limit;  // the level's time limit, seconds
  int livesLost = 0;
  int coins = 0;  // change of the coin balance over the level (rewards, minus put-backs)
  int savePoints = 0;
  int savePointsOnTrack = 0;
  bool halfWay = false;
  int pickups = 0;
  int crashZones = 0;  // "GameOver" zones entered
  int fires = 0;       // "fire" zones entered
  double trackLength = 0.0;
  std::string reason;    // why it failed
  double runTime = 0.0;  // the run clock at the finish: seconds from the hand-over
  std::string medal;     // the medal that run earned ("" none)
  double par = 0.0;      // the level's par: the autopilot's time its medals were set from
};

// `level N: finished in T s (limit L s), lives lost K, coins +C`, or
// `level N: failed after T s (REASON)`.
std::string levelLine(const LevelResult& r);
// A fixed-width table of the levels played, with a heading and a totals row.
std::string resultsTable(const std::vector<LevelResult>& results);
