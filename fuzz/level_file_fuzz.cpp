// Fuzz target: a level file of arbitrary bytes, used by a scene as the game's level scene uses
// its levels. A file the loader accepts is then put into the world, so its road is laid out,
// meshed and given its collider, and a few frames run on it.
#include <cstddef>
#include <cstdint>
#include <fstream>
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
    std::ofstream(fuzzing::scratchDir() / "level_scene.json")
        << R"({"objects": [{"level": "level.json", "name": "Level"}]})";
    return h;
  }();
  fuzzing::writeFile(fuzzing::scratchDir() / "level.json", data, size);
  platform::SceneBuild build;
  std::vector<std::string> errors;
  if (host->scenes().buildFile(host->world(), fuzzing::scratchDir() / "level_scene.json", build,
                               errors)) {
    host->world().replaceScene(std::move(build));
    for (int frame = 0; frame < 3; ++frame) host->step();
  }
  return 0;
}
