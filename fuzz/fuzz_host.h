// SPDX-License-Identifier: MIT
// Shared by the fuzz targets that load scenes: one game host for the process, on the game's
// assets, with its prefabs reachable from the scratch folder as a real scene reaches them.
#pragma once

#include <filesystem>

#include "fuzz/fuzz_input.h"
#include "platform/host/game_host.h"

namespace fuzzing {

inline platform::GameHost& gameHost() {
  static platform::GameHost* host = [] {
    platform::HostOptions options;
    options.assetsDir = STUNTDRIVE_ASSETS_DIR;
    auto* h = new platform::GameHost(options);  // lives for the process
    h->openSave();
    std::error_code ec;
    std::filesystem::create_directory_symlink(
        std::filesystem::path(STUNTDRIVE_ASSETS_DIR) / "scenes" / "prefabs",
        scratchDir() / "prefabs", ec);
    return h;
  }();
  return *host;
}

}  // namespace fuzzing
