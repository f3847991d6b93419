// SPDX-License-Identifier: MIT
// Loading the level scene, all twenty level roots with their prefabs, and a frame of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/game_host.h"
#include "state/selection.h"

namespace {

platform::HostOptions options() {
  platform::HostOptions o;
  o.assetsDir = platform::defaultAssetsDir(nullptr);
  return o;
}

// What a player waits for when a level starts: the load, then its first two frames (the
// first runs every start and the first physics step), so work put off into the first frame
// (a collision shape built on first use) is counted. The argument is the level.
void BM_LoadLevelScene(benchmark::State& state) {
  platform::GameHost host(options());
  host.openSave();
  MainMenuSelection::levelNo = static_cast<int>(state.range(0));
  MainMenuSelection::carNumber = 1;
  std::string why;
  for (auto _ : state) {
    if (!host.world().loadNow(2, &why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    host.step();
    host.step();
  }
}
BENCHMARK(BM_LoadLevelScene)->Arg(1)->Arg(2)->Arg(13)->Arg(20)->Unit(benchmark::kMillisecond);

// The same for the first start of a level in a run: a new host each time, so nothing built by
// an earlier load of that level (its road's collision tree) is there to reuse.
void BM_FirstLevelStart(benchmark::State& state) {
  MainMenuSelection::carNumber = 1;
  std::string why;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<platform::GameHost>(options());
    host->openSave();
    MainMenuSelection::levelNo = static_cast<int>(state.range(0));
    state.ResumeTiming();
    if (!host->world().loadNow(2, &why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    host->step();
    host->step();
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstLevelStart)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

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
