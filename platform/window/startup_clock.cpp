// SPDX-License-Identifier: MIT
#include "platform/window/startup_clock.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

// Reads the wall clock on request, called by Window::present() just after its first buffer swap.
void reportFirstPresent() {
  if (!std::getenv("STUNTDRIVE_STARTUP_LOG")) return;
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  // Padding to nine digits prints 5000000 ns as .005000000, not .5000000.
  std::fprintf(stderr, "stuntdrive: first frame presented at %lld.%09ld\n",
               static_cast<long long>(t.tv_sec), t.tv_nsec);
}

}  // namespace platform
