// SPDX-License-Identifier: MIT
// Fuzz target: a scene file of arbitrary bytes, checked by the scene loader with every class
// the game registers. Prefab names can reach the game's own prefabs, as a real scene's do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/game_classes.h"
#include "fuzz/fuzz_host.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  registerGameClasses();
  platform::GameHost* host = &fuzzing::gameHost();
  const fs::path file = fuzzing::scratchDir() / "scene.json";
  fuzzing::writeFile(file, data, size);
  platform::SceneBuild build;
  std::vector<std::string> errors;
  host->scenes().buildFile(host->world(), file, build, errors);
  return 0;
}
