// SPDX-License-Identifier: MIT
// Loading a level whose track has many extra pieces: the expansion, the layout, the road mesh
// and its collider must all grow linearly with the pieces. Google Benchmark fits the growth
// (the _BigO line should read N, with a small RMS), and the per-piece time of the longest run
// should match the shortest's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/game_host.h"
#include "platform/track/track.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> extraPieces(int extra) {
  std::vector<std::string> out{"start length=30"};
  for (int i = 0; i < extra; ++i)
    out.push_back(i % 4 == 3 ? "jump angle=8 gap=4 drop=0.5" : "straight length=20");
  out.push_back("finish");
  return out;
}

// A start, `extra` pieces (three straights, each with a pickup, then a jump), a finish.
std::string longLevel(int extra) {
  std::string pieces = "\"start length=30\"", zones = R"({"tag": "SavePoint", "at": 12})";
  for (int i = 0; i < extra; ++i) {
    const bool jump = i % 4 == 3;
    pieces += jump ? ", \"jump angle=8 gap=4 drop=0.5\"" : ", \"straight length=20\"";
    if (!jump)
      zones += R"(, {"tag": "Diamonds", "piece": )" + std::to_string(i + 2) + R"(, "at": 10})";
  }
  return R"({"level": 1, "pieces": [)" + pieces + R"(, "finish"], "zones": [)" + zones + "]}";
}

void BM_LoadLongTrack(benchmark::State& state) {
  const int extra = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("sd-long-track-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(extra));
  fs::create_directories(dir);
  std::ofstream(dir / "long.json") << longLevel(extra);
  std::ofstream(dir / "scene.json") << R"({"objects": [{"level": "long.json", "name": "Level"}]})";
  platform::HostOptions options;
  options.assetsDir = platform::defaultAssetsDir(nullptr);
  platform::GameHost host(options);
  host.openSave();
  std::string why;
  for (auto _ : state) {
    if (!host.startFile(dir / "scene.json", why)) {
      state.SkipWithError(why.c_str());
      break;
    }
  }
  state.SetComplexityN(extra);
  state.counters["per_piece_us"] =
      benchmark::Counter(static_cast<double>(extra), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_LoadLongTrack)
    ->RangeMultiplier(2)
    ->Range(125, 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The road alone, laid out, and laid out with its mesh: the two per-piece costs of a load.
std::vector<platform::TrackPiece> parsedPieces(int extra, benchmark::State& state) {
  std::vector<platform::TrackPiece> pieces;
  std::size_t bad = 0;
  std::string why;
  if (!platform::parsePieces(extraPieces(extra), pieces, bad, why))
    state.SkipWithError(why.c_str());
  return pieces;
}

void BM_LayLongTrack(benchmark::State& state) {
  const std::vector<platform::TrackPiece> pieces =
      parsedPieces(static_cast<int>(state.range(0)), state);
  for (auto _ : state) benchmark::DoNotOptimize(platform::layTrack(pieces, {}).sections.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayLongTrack)
    ->RangeMultiplier(2)
    ->Range(125, 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_MeshLongTrack(benchmark::State& state) {
  const platform::TrackLayout layout =
      platform::layTrack(parsedPieces(static_cast<int>(state.range(0)), state), {});
  for (auto _ : state) benchmark::DoNotOptimize(platform::meshOf(layout).triangleCount());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MeshLongTrack)
    ->RangeMultiplier(2)
    ->Range(125, 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
