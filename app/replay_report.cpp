// SPDX-License-Identifier: MIT
// What a headless replay prints.
#include "app/replay_report.h"

#include <string>

#include "platform/replay/pose_track.h"
#include "state/run_texts.h"

int printReplay(const platform::RunRecords& runs, int level, int car, std::FILE* out,
                std::FILE* err) {
  const platform::RunRecord* best = runs.best(level, car);
  if (!best) {
    std::fprintf(err, "stuntdrive: no recorded run of level %d with car %d\n", level, car);
    return 2;
  }
  if (best->ghost.empty()) {
    std::fprintf(err, "stuntdrive: the best run of level %d with car %d has no recorded drive\n",
                 level, car);
    return 2;
  }
  std::string why;
  const auto drive = platform::decodePoses(best->ghost, why);
  if (!drive) {
    std::fprintf(err, "stuntdrive: the recorded run of level %d with car %d cannot be read: %s\n",
                 level, car, why.c_str());
    return 2;
  }
  std::fprintf(out, "level %d, car %d: best run %s (%.2f s, %zu steps)%s%s\n", level, car,
               runTimeText(best->timeMs).c_str(), best->timeMs / 1000.0, drive->size(),
               best->medal > 0 ? ", " : "", medalText(best->medal).c_str());
  for (std::size_t i = 0; i < best->splitsMs.size(); ++i)
    std::fprintf(out, "  save point %zu: %s\n", i + 1, runTimeText(best->splitsMs[i]).c_str());
  return 0;
}
