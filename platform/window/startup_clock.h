// SPDX-License-Identifier: MIT
// Start-up timing for whoever measures it: with STUNTDRIVE_STARTUP_LOG set, the window prints
// the wall-clock time of its first presented frame, so a launcher that noted when it started
// the process can tell how long the player waited (tools/startup-time.py does).
#pragma once

namespace platform {

// Prints "stuntdrive: first frame presented at <seconds since the epoch>" to stderr when the
// variable is set; nothing otherwise.
void reportFirstPresent();

}  // namespace platform
