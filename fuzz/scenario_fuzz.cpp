// SPDX-License-Identifier: MIT
// Fuzz target: a scenario of arbitrary bytes, read and then run on the boot scene for a few
// frames at most, with the save and the analytics in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/game_classes.h"
#include "fuzz/fuzz_input.h"
#include "platform/host/game_host.h"
#include "platform/scenario/scenario.h"

namespace fs = std::filesystem;

namespace {
// Enough frames for the boot scene's first commands to act, few enough to keep inputs quick.
constexpr std::uint64_t kMaxFrames = 30;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  registerGameClasses();
  const fs::path file = fuzzing::scratchDir() / "input.scenario";
  fuzzing::writeFile(file, data, size);
  platform::ScenarioRunner runner;
  std::string error;
  if (!runner.load(file, error)) return 0;
  platform::HostOptions options;
  options.assetsDir = STUNTDRIVE_ASSETS_DIR;
  platform::GameHost host(options);
  host.openSave();
  runner.run(
      host, [&](std::string& why) { return host.start(0, why); }, kMaxFrames);
  return 0;
}
