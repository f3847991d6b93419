// SPDX-License-Identifier: MIT
// What a headless replay prints.
#include "app/replay_report.h"

#include <string>

#include "platform/replay/best_drive.h"
#include "state/run_texts.h"

// Prints the best run of a level and car as a summary line and then its splits, or, when bestDrive
// yields no drive, its reason on err with result 2.
int printReplay(const platform::RunRecords& runs, int level, int car, std::FILE* out,
                std::FILE* err) {
  std::string why;
  const auto drive = platform::bestDrive(runs, level, car, why);
  if (!drive) {
    std::fprintf(err, "stuntdrive: %s\n", why.c_str());
    return 2;
  }
  // Used without a null test: a drive found above has to mean that this record exists.
  const platform::RunRecord* best = runs.best(level, car);
  std::fprintf(out, "level %d, car %d: best run %s (%.2f s, %zu steps)%s%s\n", level, car,
               runTimeText(best->timeMs).c_str(), best->timeMs / 1000.0, drive->size(),
               best->medal > 0 ? ", " : "", medalText(best->medal).c_str());
  for (std::size_t i = 0; i < best->splitsMs.size(); ++i)
    std::fprintf(out, "  save point %zu: %s\n", i + 1, runTimeText(best->splitsMs[i]).c_str());
  return 0;
}
