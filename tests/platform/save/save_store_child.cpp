// SPDX-License-Identifier: MIT
// Second process for the save store tests: writes a real save so the test can read it back from
// another process, or kill this one in the middle of a burst of frames.
//
//   save_store_child frames DIR COUNT       frame k sets a, b, c, d and frame.<k> to k, commits,
//                                           then prints k; COUNT 0 means until killed
//   save_store_child queued DIR KEY VALUE   sets KEY without committing, then exits normally
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/save/save_store.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: save_store_child frames DIR COUNT | queued DIR KEY VALUE\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  platform::SaveStore store;
  // A child that silently got a fresh or in-memory store would make the parent's checks vacuous.
  bool complained = false;
  auto report = [&](const std::string& message) {
    complained = true;
    std::fprintf(stderr, "child: %s\n", message.c_str());
  };
  if (!store.open(argv[2], report) || complained) return 2;

  if (mode == "frames" && argc == 4) {
    const long count = std::strtol(argv[3], nullptr, 10);
    for (int frame = 1; count == 0 || frame <= count; ++frame) {
      for (const char* key : {"a", "b", "c", "d"}) store.set(key, frame);
      store.set("frame." + std::to_string(frame), frame);
      store.commitFrame();
      if (store.hasPendingWrites()) return 3;
      std::printf("%d\n", frame);
      std::fflush(stdout);
    }
    return 0;
  }
  if (mode == "queued" && argc == 5) {
    store.set(argv[3], static_cast<std::int32_t>(std::strtol(argv[4], nullptr, 10)));
    return store.hasPendingWrites() ? 0 : 3;
  }
  return usage();
}
