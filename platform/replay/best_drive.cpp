// SPDX-License-Identifier: MIT
// Finding and decoding the best run's drive, with the reason when there is none to play.
#include "platform/replay/best_drive.h"

namespace platform {

std::optional<std::vector<PoseSample>> bestDrive(const RunRecords& runs, int level, int car,
                                                 std::string& why) {
  const std::string which = "level " + std::to_string(level) + " with car " + std::to_string(car);
  const RunRecord* best = runs.best(level, car);
  if (!best) {
    why = "no recorded run of " + which;
    return std::nullopt;
  }
  if (best->ghost.empty()) {
    why = "the best run of " + which + " has no recorded drive";
    return std::nullopt;
  }
  std::string reason;
  auto drive = decodePoses(best->ghost, reason);
  if (!drive || drive->empty()) {
    why = "the recorded run of " + which +
          " cannot be read: " + (drive ? std::string("it holds no pose") : reason);
    return std::nullopt;
  }
  return drive;
}

}  // namespace platform
