// SPDX-License-Identifier: MIT
// Fuzz target: a prefab file of arbitrary bytes, used twice by a scene (once plain, once with
// overrides). It may use itself or the game's own prefabs, as a real prefab may.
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
    std::ofstream(fuzzing::scratchDir() / "prefab_scene.json") << R"({"objects": [
        {"prefab": "fuzz.json", "name": "Plain"},
        {"prefab": "fuzz.json", "name": "Changed", "active": false, "position": [1, 2, 3],
         "children": [{"name": "Extra"}]}]})";
    return true;
  }();
  (void)sceneWritten;
  fuzzing::writeFile(fuzzing::scratchDir() / "fuzz.json", data, size);
  platform::SceneBuild build;
  std::vector<std::string> errors;
  host->scenes().buildFile(host->world(), fuzzing::scratchDir() / "prefab_scene.json", build,
                           errors);
  return 0;
}
