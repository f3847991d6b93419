// SPDX-License-Identifier: MIT
// The engine's voice on its own, rendered at set engine states and measured: its orders, its
// resonances moving with the load, the jitter of its firings, what a phone's small speaker
// keeps of the idle, the four cars' characters and the burble of a lift-off.
#include "platform/audio/engine_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "platform/audio/sound_meter.h"
#include "tests/support/signal.h"

namespace {

using platform::synth::EngineCharacter;
using platform::synth::engineCharacter;
using platform::synth::EngineTone;
namespace meter = platform::meter;
using signal_check::kRate;
using signal_check::Samples;

// `seconds` at a steady state, after half a second for the resonances to settle.
Samples steady(const EngineCharacter& c, float rpm, float load, double seconds) {
  EngineTone tone(c);
  for (int i = 0; i < kRate / 2; ++i) tone.run(rpm, load);
  Samples s(static_cast<std::size_t>(seconds * kRate));
  for (float& v : s) v = tone.run(rpm, load);
  return s;
}

meter::Recording mono(const Samples& s) { return {s, 1, static_cast<int>(kRate)}; }

const int kCars[] = {1, 2, 3, 4};

// The firing note: the period that repeats, looked for below the resonances.
float firingHz(const Samples& s) {
  return signal_check::periodicPitch(signal_check::lowPass(s, 550), 25, 500);
}

TEST(EngineTone, EveryCarSoundsItsHalfOrdersAndFiringOrders) {
  // At 3000 rpm the crank turns 50 times a second: the half orders lie every 25 Hz.
  for (int car : kCars) {
    SCOPED_TRACE(car);
    const meter::Recording r = mono(steady(engineCharacter(car), 3000.0f, 0.6f, 4.0));
    const std::vector<double> spectrum = meter::powerSpectrum(r, 32768);
    const double half = 3000.0 / 120.0;
    double loudest = 0.0;
    std::vector<double> at;
    for (int k = 1; k <= 160; ++k) {
      // The order's power against the floor half-way to its neighbours.
      const double on = meter::bandDb(spectrum, r.rate, k * half - 2.0, k * half + 2.0);
      const double off =
          meter::bandDb(spectrum, r.rate, (k + 0.5) * half - 2.0, (k + 0.5) * half + 2.0);
      at.push_back(on - off);
      loudest = std::max(loudest, on);
    }
    const auto clear = std::count_if(at.begin(), at.end(), [](double d) { return d > 10.0; });
    EXPECT_GE(clear, 16) << "orders standing 10 dB out of the floor between them";
    // Orders that are not firing orders (the cylinders differ) stand out too, if less.
    const int cyl = engineCharacter(car).cylinders;
    int between = 0;
    for (int k = 1; k <= 160; ++k)
      if (k % cyl != 0 && at[k - 1] > 6.0) ++between;
    EXPECT_GE(between, 4) << "half orders";
  }
}

// The spectral centroid: where the energy's middle lies, in Hz.
double centroid(const Samples& s) {
  const std::vector<double> p = meter::powerSpectrum(mono(s));
  double sum = 0.0, moment = 0.0;
  for (std::size_t k = 0; k < p.size(); ++k)
    sum += p[k], moment += p[k] * static_cast<double>(k) * kRate / (2.0 * (p.size() - 1));
  return moment / sum;
}

TEST(EngineTone, TheThrottleOpensTheTimbre) {
  for (int car : kCars) {
    const double coasting = centroid(steady(engineCharacter(car), 4000.0f, 0.0f, 1.0));
    const double pulling = centroid(steady(engineCharacter(car), 4000.0f, 1.0f, 1.0));
    std::printf("car %d at 4000 rpm: centroid %.0f Hz coasting, %.0f Hz pulling\n", car, coasting,
                pulling);
    EXPECT_GT(pulling, 1.3 * coasting) << car;
  }
}

TEST(EngineTone, FiringsJitterByAFewTenthsOfAPercent) {
  for (int car : kCars) {
    EngineTone tone(engineCharacter(car));
    std::vector<double> firings;
    tone.firings = &firings;
    for (int i = 0; i < kRate; ++i) tone.run(2400.0f, 0.5f);
    // Each cylinder keeps its own lag, cycle after cycle; the jitter is what varies around it.
    const int cyl = engineCharacter(car).cylinders;
    std::vector<double> periods;
    for (std::size_t i = 1; i < firings.size(); ++i) periods.push_back(firings[i] - firings[i - 1]);
    const double mean = std::accumulate(periods.begin(), periods.end(), 0.0) / periods.size();
    std::vector<double> slotMean(cyl, 0.0), slotCount(cyl, 0.0);
    for (std::size_t i = 0; i < periods.size(); ++i)
      slotMean[i % cyl] += periods[i], slotCount[i % cyl] += 1.0;
    double var = 0.0;
    for (std::size_t i = 0; i < periods.size(); ++i) {
      const double d = periods[i] - slotMean[i % cyl] / slotCount[i % cyl];
      var += d * d;
    }
    const double jitter = std::sqrt(var / periods.size()) / mean;
    EXPECT_NEAR(mean, kRate / (2400.0 / 60.0 * cyl / 2.0), 0.01 * mean) << car;
    EXPECT_GE(jitter, 0.003) << car;
    EXPECT_LE(jitter, 0.01) << car;
  }
}

TEST(EngineTone, APhonesSpeakerKeepsTheIdle) {
  // A small speaker gives nothing below about 300 Hz: the idle must still be there above it.
  for (int car : kCars) {
    const meter::Recording r = mono(steady(engineCharacter(car), 900.0f, 0.0f, 2.0));
    const double loss = meter::bandDb(r, 0, 22050) - meter::bandDb(r, 300, 22050);
    std::printf("car %d idle: a 300 Hz high-pass takes %.1f dB\n", car, loss);
    EXPECT_LE(loss, 8.0) << car;
  }
}

TEST(EngineTone, TheFourCarsSoundApart) {
  // The firing note at one engine speed follows each car's cylinders...
  for (int car : kCars) {
    const int cyl = engineCharacter(car).cylinders;
    const float hz = firingHz(steady(engineCharacter(car), 2400.0f, 0.5f, 0.3));
    EXPECT_NEAR(hz, 2400.0 / 120.0 * cyl, 0.03 * 2400.0 / 120.0 * cyl) << car;
  }
  // ...and each pair differs in its octave bands by several dB somewhere.
  std::vector<std::vector<double>> bands;
  for (int car : kCars) {
    const meter::Recording r = mono(steady(engineCharacter(car), 3000.0f, 0.7f, 1.0));
    std::vector<double> b;
    for (double f = 62.5; f < 8000; f *= 2) b.push_back(meter::bandDb(r, f / 1.414, f * 1.414));
    bands.push_back(b);
  }
  for (std::size_t a = 0; a < bands.size(); ++a)
    for (std::size_t b = a + 1; b < bands.size(); ++b) {
      double most = 0.0;
      for (std::size_t k = 0; k < bands[a].size(); ++k)
        most = std::max(most, std::abs(bands[a][k] - bands[b][k]));
      EXPECT_GT(most, 3.0) << "cars " << a + 1 << " and " << b + 1;
    }
}

TEST(EngineTone, LiftingOffAtSpeedBurbles) {
  // The loudest 5 ms of the 1-4 kHz band over a second of coasting at 5000 rpm: once with
  // the throttle just lifted, once after coasting all along.
  auto crackle = [](bool lifted) {
    EngineTone tone(engineCharacter(3));
    for (int i = 0; i < kRate; ++i) tone.run(5000.0f, lifted ? 1.0f : 0.0f);
    Samples s(static_cast<std::size_t>(kRate));
    for (float& v : s) v = tone.run(5000.0f, 0.0f);
    const Samples band = signal_check::highPass(signal_check::lowPass(s, 4000), 1000);
    float loudest = 0.0f;
    for (double t = 0.0; t + 0.005 < 1.0; t += 0.005)
      loudest = std::max(loudest, signal_check::rms(signal_check::slice(band, t, t + 0.005)));
    return 20.0 * std::log10(loudest);
  };
  const double lifted = crackle(true), coasting = crackle(false);
  std::printf("lift-off crackle %.1f dB, steady coasting %.1f dB\n", lifted, coasting);
  EXPECT_GT(lifted, coasting + 6.0);
}

}  // namespace
