// Save store costs that land inside a frame: reading a value (budget 100 ns) and the
// end-of-frame commit of one changed value to a real file (budget 50 us).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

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

}  // namespace
