// SPDX-License-Identifier: MIT
// The main of the benchmarks that load the game's scenes: the game's classes first.
#include <benchmark/benchmark.h>

#include "app/game_classes.h"

int main(int argc, char** argv) {
  registerGameClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
