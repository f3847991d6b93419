// SPDX-License-Identifier: MIT
// The recorded drive of the best run of a level and car, as a replay plays it: nothing, with
// one line saying why, when there is no run, it kept no drive, or its drive cannot be read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/replay/pose_track.h"
#include "platform/save/run_records.h"

namespace platform {

std::optional<std::vector<PoseSample>> bestDrive(const RunRecords& runs, int level, int car,
                                                 std::string& why);

}  // namespace platform
