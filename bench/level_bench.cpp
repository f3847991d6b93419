// SPDX-License-Identifier: MIT
// Loading the level scene, all twenty level roots with their prefabs, and a frame of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
// an earlier load of that level (its road's collision tree) is there to reuse in memory. The
// second argument: 0 a first run ever (no cache folder) started straight into the level, 1 a
// later run (the road's tree in the cache folder, written by a run before the timed ones), 2 a
// first run ever through the menu (the roads' trees made on the worker while it showed).
void BM_FirstLevelStart(benchmark::State& state) {
  MainMenuSelection::carNumber = 1;
  std::string why;
  platform::HostOptions o = options();
  std::filesystem::path cache;
  if (state.range(1) == 1) {
    cache = std::filesystem::temp_directory_path() /
            ("stuntdrive-bench-cache-" + std::to_string(::getpid()));
    o.cacheDir = cache;
    platform::GameHost warm(o);
    MainMenuSelection::levelNo = static_cast<int>(state.range(0));
    if (!warm.world().loadNow(2, &why)) state.SkipWithError(why.c_str());
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<platform::GameHost>(o);
    host->openSave();
    MainMenuSelection::levelNo = static_cast<int>(state.range(0));
    if (state.range(1) == 2) {
      host->prepareRoads(2);
      host->physics().waitForTrees();
    }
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
  std::error_code ec;
  if (!cache.empty()) std::filesystem::remove_all(cache, ec);
}
BENCHMARK(BM_FirstLevelStart)
    ->Args({2, 0})
    ->Args({20, 0})
    ->Args({2, 1})
    ->Args({20, 1})
    ->Args({2, 2})
    ->Args({20, 2})
    ->Unit(benchmark::kMillisecond);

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
