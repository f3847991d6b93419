// SPDX-License-Identifier: MIT
// The music's oscillators: band-limited, so a high note leaves nothing between its harmonics.
#include "platform/audio/music.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/sound_meter.h"
#include "platform/audio/synth.h"

namespace {

namespace meter = platform::meter;

// The power that lies away from every harmonic of `hz` (more than 40 Hz off), in dB under the
// whole signal's.
double aliasDb(float (*osc)(float, float), float hz) {
  const int rate = platform::synth::kRate;
  meter::Recording r{std::vector<float>(static_cast<std::size_t>(rate)), 1, rate};
  for (std::size_t i = 0; i < r.samples.size(); ++i)
    r.samples[i] = osc(hz, hz * static_cast<float>(i) / static_cast<float>(rate));
  const std::vector<double> p = meter::powerSpectrum(r, 16384);
  const double binHz = static_cast<double>(rate) / 16384.0;
  double total = 0.0, away = 0.0;
  for (std::size_t k = 1; k < p.size(); ++k) {
    const double f = static_cast<double>(k) * binHz;
    const double harmonic = std::round(f / hz) * hz;
    total += p[k];
    if (std::abs(f - harmonic) > 40.0) away += p[k];
  }
  return 10.0 * std::log10(away / total);
}

float naiveSaw(float, float phase) { return 2.0f * (phase - std::floor(phase)) - 1.0f; }

TEST(Music, HighNotesCarryNoAliases) {
  const struct {
    const char* name;
    float (*osc)(float, float);
  } cases[] = {{"saw", platform::music::saw}, {"triangle", platform::music::triangle}};
  for (const auto& c : cases)
    for (float hz : {220.0f, 1318.5f, 3520.0f}) {
      const double alias = aliasDb(c.osc, hz);
      std::printf("%s at %.0f Hz: aliases %.1f dB\n", c.name, hz, alias);
      EXPECT_LE(alias, -60.0) << c.name << " at " << hz;
    }
  EXPECT_GT(aliasDb(naiveSaw, 3520.0f), -40.0) << "the measure sees the aliases of a plain saw";
}

}  // namespace
