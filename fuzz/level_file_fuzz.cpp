// SPDX-License-Identifier: MIT
// Fuzz target: a level file of arbitrary bytes, used by a scene as the game's level scene uses
// its levels. A file the loader accepts is then put into the world, so its road is laid out,
// meshed and given its collider, and a few frames run on it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_classes.h"
#include "fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  registerGameClasses();
  platform::GameHost* host = &fuzzing::gameHost();
  static const bool sceneWritten = [] {
    std::ofstream(fuzzing::scratchDir() / "level_scene.json")
        << R"({"objects": [{"level": "level.json", "name": "Level"}]})";
    return true;
  }();
  (void)sceneWritten;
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
