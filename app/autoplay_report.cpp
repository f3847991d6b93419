// SPDX-License-Identifier: MIT
// The autopilot run's text, kept apart from the run so the format is easy to find and check.
#include "app/autoplay_report.h"

#include <cstdio>

namespace {

// Turns level records into text: each line is built by one printf-style helper, the single-level
// verdict and the table share one rendering of the time limit, and the table adds up its totals
// while it writes its rows. Nothing here keeps state between calls.
std::string format(const char* fmt, auto... args) {
  char buf[256];
  // A result longer than 255 characters is cut there, since snprintf writes no further than the
  // buffer and its closing zero.
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

std::string limitText(const LevelResult& r) {
  return r.limit ? std::to_string(*r.limit) + " s" : "-";
}

}  // namespace

std::string levelLine(const LevelResult& r) {
  if (!r.finished)
    return format("level %d: failed after %.2f s (%s)", r.level, r.time, r.reason.c_str());
  return format("level %d: finished in %.2f s (limit %s), lives lost %d, coins %+d", r.level,
                r.time, limitText(r).c_str(), r.livesLost, r.coins);
}

std::string resultsTable(const std::vector<LevelResult>& results) {
  std::string t =
      "level  car  result     time    limit  track m  save pts  half  pickups  lives lost  coins"
      "      run  medal\n";
  int finished = 0, coins = 0, lives = 0;
  double time = 0.0;
  for (const LevelResult& r : results) {
    t +=
        format("%5d  %3d  %-8s  %7.2f  %7s  %7.0f  %4d/%-3d  %4s  %7d  %10d  %+5d  %7.2f  %-6s\n",
               r.level, r.car, r.finished ? "finished" : "failed", r.time, limitText(r).c_str(),
               r.trackLength, r.savePoints, r.savePointsOnTrack, r.halfWay ? "yes" : "no",
               r.pickups, r.livesLost, r.coins, r.runTime, r.medal.empty() ? "-" : r.medal.c_str());
    finished += r.finished ? 1 : 0;
    // Failed levels add their coins, lives and time too, so 48.00 s finished and 12.00 s failed
    // give 60.00 s.
    coins += r.coins;
    lives += r.livesLost;
    time += r.time;
  }
  t += format("%d of %zu levels finished in %.2f s of game time, %d lives lost, coins %+d\n",
              finished, results.size(), time, lives, coins);
  return t;
}
