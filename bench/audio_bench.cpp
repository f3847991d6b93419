// SPDX-License-Identifier: MIT
// The sound's cost: the mixer's frame on the game thread (walking a running level for its
// sources), rendering one sound-card buffer on the audio thread with the level's voices, and
// making every clip at start-up.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/host/game_host.h"
#include "state/selection.h"

namespace {

struct RunningLevel {
  platform::GameHost host{[] {
    platform::HostOptions o;
    o.assetsDir = platform::defaultAssetsDir(nullptr);
    return o;
  }()};
  platform::Mixer mixer;
  bool ok = false;
  RunningLevel() {
    host.openSave();
    MainMenuSelection::levelNo = 13;
    MainMenuSelection::carNumber = 1;
    MainMenuSelection::soundNo = 1;  // as the menu leaves it: the level sets the volume from it
    std::string why;
    ok = host.start(2, why);
    host.world().addSystem(&mixer);
    for (int i = 0; i < 60 * 12; ++i) host.step();  // past the countdown: music and engine
  }
  ~RunningLevel() { host.world().removeSystem(&mixer); }
};

void BM_MixerFrame(benchmark::State& state) {
  RunningLevel l;
  if (!l.ok) state.SkipWithError("no level");
  // Past the countdown nothing new plays, so the voices stay as they are without a render.
  for (auto _ : state) l.mixer.frameEnd(l.host.world());
}
BENCHMARK(BM_MixerFrame)->Unit(benchmark::kMicrosecond);

void BM_MixerRender1024(benchmark::State& state) {
  RunningLevel l;
  if (!l.ok) state.SkipWithError("no level");
  l.mixer.frameEnd(l.host.world());
  std::vector<float> buf(1024);
  for (auto _ : state) {
    l.mixer.render(buf.data(), static_cast<int>(buf.size()));
    benchmark::DoNotOptimize(buf.data());
  }
  state.counters["voices"] = static_cast<double>(l.mixer.voices());
}
BENCHMARK(BM_MixerRender1024)->Unit(benchmark::kMicrosecond);

// Every clip and both music loops, as the sound card's thread makes them at start-up.
void BM_MakeEveryClip(benchmark::State& state) {
  for (auto _ : state) {
    platform::ClipBank bank;
    bank.warm();
    benchmark::DoNotOptimize(bank.get("music_level"));
  }
}
BENCHMARK(BM_MakeEveryClip)->Unit(benchmark::kMillisecond);

}  // namespace
