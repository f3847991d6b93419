// SPDX-License-Identifier: MIT
// The note player: notes that ring on past their bar sound whole, however the samples are asked
// for, so the joins between bars (and so between sections, and a piece's return) carry no step.
#include "platform/audio/note_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/synth.h"

namespace {

constexpr int kRate = platform::synth::kRate;
constexpr float kBpm = 120.0f;  // two seconds a bar

// A tone with a smooth rise and fall over `seconds`: any cut in it is a step.
float swell(float t, float hz, float seconds) {
  return std::sin(3.14159265f * t / seconds) * std::sin(platform::synth::kTau * hz * t);
}

// Each bar starts a note lasting 1.5 bars (so two always overlap across a join), pitched by its
// bar, and a short one on beat 3; what the player renders is compared with the notes summed
// directly.
TEST(NotePlayer, NotesRingOnAcrossTheBarsWhole) {
  const float bar = 4 * 60.0f / kBpm;
  auto hzOf = [](std::int64_t k) { return 220.0f + 30.0f * static_cast<float>(k % 5); };
  platform::music::NotePlayer player(kBpm, [&](std::int64_t k, platform::music::NotePlayer& p) {
    const float hz = hzOf(k);
    p.add(0.0f, 1.5f * bar, [=](float t) { return swell(t, hz, 1.5f * bar); });
    p.add(2.0f, 0.25f, [](float t) { return swell(t, 880.0f, 0.25f); });
  });
  const struct { int chunk; } cases[] = {{64}, {1}, {999}, {4096}};
  for (const auto& c : cases) {
    platform::music::NotePlayer p = player;
    std::vector<float> out(static_cast<std::size_t>(9.0f * bar * kRate));
    for (std::size_t at = 0; at < out.size(); at += static_cast<std::size_t>(c.chunk))
      p.render(out.data() + at, static_cast<int>(std::min<std::size_t>(c.chunk, out.size() - at)));
    float worst = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
      // From each note's own first sample, as the player counts it.
      float want = 0.0f;
      const auto perBar = static_cast<std::size_t>(bar * kRate);
      for (std::size_t start = 0; start <= i; start += perBar) {
        const std::size_t u = i - start, beat3 = perBar / 2;
        if (u < static_cast<std::size_t>(1.5f * bar * kRate))
          want += swell(static_cast<float>(u) / kRate,
                        hzOf(static_cast<std::int64_t>(start / perBar)), 1.5f * bar);
        if (u >= beat3 && u < beat3 + static_cast<std::size_t>(0.25f * kRate))
          want += swell(static_cast<float>(u - beat3) / kRate, 880.0f, 0.25f);
      }
      worst = std::max(worst, std::abs(out[i] - want));
    }
    EXPECT_LT(worst, 1e-5f) << "chunks of " << c.chunk;
  }
}

}  // namespace
