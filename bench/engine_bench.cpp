// SPDX-License-Identifier: MIT
// The per-frame cost of the engine core: many behaviours updating, many sequences waiting.
#include <benchmark/benchmark.h>

#include "platform/engine/behaviour.h"
#include "platform/engine/world.h"

namespace {

class Spinner : public platform::Behaviour {
 public:
  float angle = 0.0f;
  void wait(double seconds) { startSequence(sleep(seconds)); }

 protected:
  void onUpdate() override { angle += 90.0f * deltaTime(); }

 private:
  platform::Sequence sleep(double seconds) {
    for (;;) co_await platform::Wait{seconds};
  }
};

// 10,000 behaviours with a frame update across 1,000 objects, and 1,000 sequences that stay
// pending (their waits are longer than the run, so the frame only checks them).
void BM_Frame_10kBehaviours_1kSequences(benchmark::State& state) {
  platform::World world;
  std::vector<Spinner*> spinners;
  for (int o = 0; o < 1000; ++o) {
    auto& obj = world.createObject(std::string("O").append(std::to_string(o)));
    for (int b = 0; b < 10; ++b) spinners.push_back(&obj.addComponent<Spinner>());
  }
  for (int s = 0; s < 1000; ++s) spinners[static_cast<std::size_t>(s) * 10]->wait(1e9);
  world.frame(1.0 / 60);  // starts
  for (auto _ : state) world.frame(1.0 / 60);
  benchmark::DoNotOptimize(spinners[0]->angle);
  state.counters["pending"] = static_cast<double>(world.pendingSequences());
}
BENCHMARK(BM_Frame_10kBehaviours_1kSequences)->Unit(benchmark::kMicrosecond);

// The same 1,000 sequences, each resuming every frame (the busy case).
void BM_Frame_1kSequencesResumingEveryFrame(benchmark::State& state) {
  platform::World world;
  for (int o = 0; o < 1000; ++o) world.createObject("O").addComponent<Spinner>().wait(0.0);
  world.frame(1.0 / 60);
  for (auto _ : state) world.frame(1.0 / 60);
}
BENCHMARK(BM_Frame_1kSequencesResumingEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
