// Fuzz target: a scene file of arbitrary bytes, checked by the scene loader with every class
// the game registers. Prefab names can reach the game's own prefabs, as a real scene's do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/host/game_host.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::GameHost* host = [] {
    platform::HostOptions options;
    options.assetsDir = STUNTDRIVE_ASSETS_DIR;
    auto* h = new platform::GameHost(options);  // lives for the process
    h->openSave();
    std::error_code ec;
    fs::create_directory_symlink(fs::path(STUNTDRIVE_ASSETS_DIR) / "scenes" / "prefabs",
                                 fuzzing::scratchDir() / "prefabs", ec);
    return h;
  }();
  const fs::path file = fuzzing::scratchDir() / "scene.json";
  fuzzing::writeFile(file, data, size);
  platform::SceneBuild build;
  std::vector<std::string> errors;
  host->scenes().buildFile(host->world(), file, build, errors);
  return 0;
}
