// SPDX-License-Identifier: MIT
// The meter against signals whose loudness, peak and spectrum are known by arithmetic, and the
// recording reader against good, foreign and broken files.
#include "platform/audio/sound_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "platform/audio/wav_file.h"
#include "tests/support/test_seed.h"

namespace {

using namespace platform::meter;

Recording sine(double hz, double amplitude, double seconds, int channels = 1, int rate = 48000,
               double phase = 0.0) {
  Recording r{{}, channels, rate};
  const auto n = static_cast<std::size_t>(seconds * rate);
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      r.samples.push_back(static_cast<float>(
          amplitude *
          std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase)));
  return r;
}

Recording join(Recording a, const Recording& b) {
  a.samples.insert(a.samples.end(), b.samples.begin(), b.samples.end());
  return a;
}

TEST(SoundMeter, KWeightingAt48kHzIsThePublishedFilter) {
  const Biquad s = kShelf(48000), h = kHighPass(48000);
  const struct {
    double got, want;
  } cases[] = {{s.b0, 1.53512485958697},  {s.b1, -2.69169618940638}, {s.b2, 1.19839281085285},
               {s.a1, -1.69065929318241}, {s.a2, 0.73248077421585},  {h.a1, -1.99004745483398},
               {h.a2, 0.99007225036621}};
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-8);
}

TEST(SoundMeter, LoudnessOfSinesIsWhatTheWeightingPredicts) {
  const struct {
    double hz, amplitude;
    int channels, rate;
    double lufs;
  } cases[] = {
      {997, 1.0, 1, 48000, -3.01},  // full scale in one channel
      {997, 1.0, 2, 48000, 0.0},    // the same in both: twice the power
      {997, 0.1, 2, 44100, -20.0},  // 20 dB down, at the game's rate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz x" << c.amplitude << " in " << c.channels);
    const Recording r = sine(c.hz, c.amplitude, 3.0, c.channels, c.rate);
    EXPECT_NEAR(integratedLufs(r), c.lufs, 0.15);
    EXPECT_NEAR(loudnessLufs(r.slice(1.0, 1.1)), c.lufs, 0.15) << "a tenth of a second of it";
    const std::vector<double> m = momentaryLufs(r);
    ASSERT_EQ(m.size(), 27u);  // 400 ms blocks every 100 ms in 3 s
    EXPECT_NEAR(m[20], c.lufs, 0.15);
  }
  // The ear's weighting: deep bass counts for less, the presence band for more.
  const double mid = integratedLufs(sine(997, 0.5, 2.0));
  EXPECT_LT(integratedLufs(sine(30, 0.5, 2.0)), mid - 5.0);
  EXPECT_GT(integratedLufs(sine(6000, 0.5, 2.0)), mid + 2.5);
}

TEST(SoundMeter, IntegratedLoudnessGatesOutSilenceAndTheQuietPassages) {
  const Recording loud = sine(997, 0.1, 5.0);  // -23 LUFS
  const struct {
    const char* what;
    Recording rest;
    double want;
  } cases[] = {
      {"silence", sine(997, 0.0, 5.0), -23.0},               // under the absolute gate
      {"30 dB quieter", sine(997, 0.1 / 31.6, 5.0), -23.0},  // under the relative gate
      {"6 dB quieter", sine(997, 0.05, 5.0), -23.0 - 2.0},   // counted: the mean drops
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(integratedLufs(join(loud, c.rest)), c.want, 0.2);
  }
  EXPECT_EQ(integratedLufs(sine(997, 0.0, 2.0)), kSilence);
}

TEST(SoundMeter, TruePeakFindsTheCrestBetweenSamples) {
  // A quarter of the rate, 45 degrees out: every sample lands at 0.707 of the crest.
  const Recording between = sine(12000, 0.5, 1.0, 1, 48000, std::numbers::pi / 4);
  float samplePeak = 0.0f;
  for (float v : between.samples) samplePeak = std::max(samplePeak, std::abs(v));
  EXPECT_NEAR(20 * std::log10(samplePeak), -9.03, 0.05);
  EXPECT_NEAR(truePeakDb(between), -6.02, 0.3);
  // On the samples: the crest is the sample.
  EXPECT_NEAR(truePeakDb(sine(12000, 0.5, 1.0, 2, 48000, std::numbers::pi / 2)), -6.02, 0.3);
  EXPECT_EQ(truePeakDb(sine(1000, 0.0, 0.1)), kSilence);
}

TEST(SoundMeter, BandsHoldTheEnergyOfWhatIsInThem) {
  const Recording r = join(sine(1000, 0.5, 2.0, 1, 44100), Recording{});
  Recording two = r;
  const Recording high = sine(5000, 0.05, 2.0, 1, 44100);
  for (std::size_t i = 0; i < two.samples.size(); ++i) two.samples[i] += high.samples[i];
  const std::vector<double> spectrum = powerSpectrum(two);
  EXPECT_NEAR(bandDb(spectrum, 44100, 900, 1100), -9.03, 0.1);    // 0.5^2 / 2
  EXPECT_NEAR(bandDb(spectrum, 44100, 4500, 5500), -29.03, 0.1);  // 0.05^2 / 2
  EXPECT_LT(bandDb(spectrum, 44100, 2000, 4000), -80.0);
  EXPECT_NEAR(bandDb(spectrum, 44100, 0, 22050), powerDb(0.125 + 0.00125), 0.1);
}

TEST(SoundMeter, LargestRiseLooksOnlyAsFarAheadAsAsked) {
  // Rising 2 LU a block, from -30 to -10, then falling back.
  const std::vector<double> m = {-30, -28, -26, -24, -22, -20, -18, -16, -14, -12, -10, -30};
  const struct {
    double seconds, want;
  } cases[] = {{0.1, 2.0}, {0.4, 8.0}, {0.7, 14.0}, {2.0, 20.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(largestRise(m, c.seconds), c.want) << c.seconds;
  EXPECT_DOUBLE_EQ(largestRise({kSilence, -20}, 1.0), 50.0) << "silence counts as -70";
}

// The autocorrelation by transform is the plain sum at every lag, for lengths that are and
// are not powers of two.
TEST(SoundMeter, AutocorrelationIsTheSumAtEveryLag) {
  const unsigned seed = testing_support::testSeed();
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (std::size_t n : {1u, 5u, 64u, 1000u}) {
    std::vector<double> x(n);
    for (double& v : x) v = value(random);
    const std::vector<double> r = autocorrelation(x);
    ASSERT_EQ(r.size(), n);
    for (std::size_t lag = 0; lag < n; ++lag) {
      double sum = 0.0;
      for (std::size_t i = 0; i + lag < n; ++i) sum += x[i] * x[i + lag];
      EXPECT_NEAR(r[lag], sum, 1e-9 * static_cast<double>(n)) << n << " at " << lag;
    }
  }
}

TEST(RecordingFile, AFloatWavComesBackAsItWasWritten) {
  const Recording r = sine(440, 0.3, 0.05, 2, 44100);
  const ReadResult back = parseWav(wavBytes(r));
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.recording.channels, 2);
  EXPECT_EQ(back.recording.rate, 44100);
  EXPECT_EQ(back.recording.samples, r.samples);
}

// A 16-bit PCM WAV built by hand, with an odd-sized chunk before the samples.
std::string pcm16(const std::vector<std::int16_t>& samples) {
  std::string b;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  b += "RIFF";
  put(0, 4);
  b += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
  b += "LIST";
  put(3, 4);
  b += "abc";
  b.push_back('\0');  // the pad byte
  b += "data";
  put(static_cast<std::uint32_t>(samples.size() * 2), 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return b;
}

TEST(RecordingFile, IntegerSamplesAreScaledToFullScale) {
  const ReadResult r = parseWav(pcm16({0, 16384, -32768, 32767}));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.recording.rate, 8000);
  ASSERT_EQ(r.recording.samples.size(), 4u);
  EXPECT_FLOAT_EQ(r.recording.samples[1], 0.5f);
  EXPECT_FLOAT_EQ(r.recording.samples[2], -1.0f);
}

TEST(RecordingFile, WhatIsNotARecordingSaysWhatItIsNot) {
  std::string eightBit = pcm16({1, 2});
  eightBit[34] = 8;  // bits per sample
  std::string truncated = pcm16({1, 2, 3, 4});
  truncated.resize(truncated.size() - 3);
  const struct {
    const char* what;
    std::string bytes, says;
  } cases[] = {
      {"text", "level 2: finished in 40 s", "not a WAV file"},
      {"empty", "", "not a WAV file"},
      {"8-bit", eightBit, "sample format this meter does not read"},
      {"truncated", truncated, "truncated"},
      {"no data", pcm16({}).substr(0, 36), "no data chunk"},
  };
  for (const auto& c : cases) {
    const ReadResult r = parseWav(c.bytes);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
  }
}

}  // namespace
