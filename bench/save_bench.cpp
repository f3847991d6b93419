// SPDX-License-Identifier: MIT
// Save store costs that land inside a frame: reading a value (budget 100 ns), the end-of-frame
// commit of one changed value to a real file (budget 50 us), and the tail of that commit's
// time over a long session (p99.9 budget 1 ms: no checkpoint fsync inside a frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/save/save_store.h"

namespace {

namespace fs = std::filesystem;

// Keys shaped like the game's, so hashing and comparing cost what they will in play.
void fillTypicalProgress(platform::SaveStore& store) {
  for (int i = 0; i < 20; ++i) store.set("career.event." + std::to_string(i) + ".best", i * 1000);
  store.commitFrame();
}

void BM_SaveRead(benchmark::State& state) {
  platform::SaveStore store;
  store.openInMemory();
  fillTypicalProgress(store);
  const std::string key = "career.event.13.best";
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.get(key));
  }
}
BENCHMARK(BM_SaveRead);

class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("sd-save-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_SaveCommitOneWrite(benchmark::State& state) {
  TempDir dir;
  {
    platform::SaveStore store;
    if (!store.open(dir.path(),
                    [&](const std::string& message) { state.SkipWithError(message.c_str()); }))
      return;
    fillTypicalProgress(store);
    std::int32_t coins = 0;
    for (auto _ : state) {
      store.set("coins", ++coins);
      store.commitFrame();
    }
    if (store.hasPendingWrites()) state.SkipWithError("a commit failed");
  }
}
// Enough iterations that the periodic WAL checkpoints are inside the average.
BENCHMARK(BM_SaveCommitOneWrite)->MinTime(2.0);

// Every commit of a 20,000-frame session timed on its own: an average hides the one frame in a
// thousand that used to wait for a checkpoint. Counters are in microseconds.
void BM_SaveCommitTail(benchmark::State& state) {
  constexpr int kCommits = 20000;
  for (auto _ : state) {
    TempDir dir;
    platform::SaveStore store;
    if (!store.open(dir.path(),
                    [&](const std::string& message) { state.SkipWithError(message.c_str()); }))
      return;
    fillTypicalProgress(store);
    std::vector<double> micros;
    micros.reserve(kCommits);
    for (int i = 1; i <= kCommits; ++i) {
      store.set("coins", i);
      store.set("distance", i * 3);
      const auto start = std::chrono::steady_clock::now();
      store.commitFrame();
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
    if (store.hasPendingWrites()) state.SkipWithError("a commit failed");
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[static_cast<std::size_t>(q * (micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["p99.9_us"] = at(0.999);
    state.counters["max_us"] = micros.back();
  }
}
BENCHMARK(BM_SaveCommitTail)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
