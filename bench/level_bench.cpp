// Loading the level scene, all twenty level roots with their prefabs, and a frame of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/host/game_host.h"
#include "state/selection.h"

namespace {

platform::HostOptions options() {
  platform::HostOptions o;
  o.assetsDir = platform::defaultAssetsDir(nullptr);
  return o;
}

void BM_LoadLevelScene(benchmark::State& state) {
  platform::GameHost host(options());
  host.openSave();
  MainMenuSelection::levelNo = 1;
  MainMenuSelection::carNumber = 1;
  std::string why;
  for (auto _ : state) {
    if (!host.world().loadNow(2, &why)) {
      state.SkipWithError(why.c_str());
      break;
    }
  }
}
BENCHMARK(BM_LoadLevelScene)->Unit(benchmark::kMillisecond);

// A frame of a running level (after its start pass), physics included. Level 13 has no time
// limit, so however many frames the benchmark runs, the level is never failed and paused.
void BM_LevelFrame(benchmark::State& state) {
  platform::GameHost host(options());
  host.openSave();
  MainMenuSelection::levelNo = 13;
  MainMenuSelection::carNumber = 1;
  std::string why;
  if (!host.start(2, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (int i = 0; i < 60; ++i) host.step();
  for (auto _ : state) host.step();
  if (host.world().time().timeScale != 1.0) state.SkipWithError("the level stopped playing");
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
