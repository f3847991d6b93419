// SPDX-License-Identifier: MIT
// The levels' music, streamed: over a minute before any stretch of it comes round again, the same
// samples however the sound card cuts its buffers, in time again after a silent stretch, and
// within the clips' peak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/audio/clip_bank.h"
#include "platform/audio/music.h"
#include "platform/audio/sound_meter.h"
#include "platform/audio/synth.h"
#include "tests/support/test_seed.h"

namespace {

constexpr int kRate = platform::synth::kRate;

std::vector<float> render(platform::ClipStream& s, double seconds, int chunk = 64) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t at = 0; at < out.size(); at += static_cast<std::size_t>(chunk))
    s.render(out.data() + at, static_cast<int>(std::min<std::size_t>(chunk, out.size() - at)));
  return out;
}

struct Repeat {
  double lag = 0.0;    // seconds; 0 for none
  double match = 0.0;  // the best likeness of two windows that far apart, 1 for the same
};

// The shortest distance at which a stretch of `window` seconds of `s` comes again (likeness of
// at least `same`): the whole signal's autocorrelation gives the distances worth trying, then
// every window is compared with the one that far on.
Repeat firstRepeat(const std::vector<float>& s, double window, double same) {
  constexpr int kDown = 4;  // the likeness lives in the lower bands; a quarter rate will do
  const int rate = kRate / kDown;
  std::vector<double> x(s.size() / kDown);
  for (std::size_t i = 0; i < x.size(); ++i)
    for (int k = 0; k < kDown; ++k) x[i] += s[i * kDown + static_cast<std::size_t>(k)] / kDown;
  const std::vector<double> a = platform::meter::autocorrelation(x);
  std::vector<double> energy(x.size() + 1);  // running sums of squares
  for (std::size_t i = 0; i < x.size(); ++i) energy[i + 1] = energy[i] + x[i] * x[i];
  const std::size_t w = static_cast<std::size_t>(window * rate);
  const std::size_t n = x.size();
  std::vector<std::pair<double, std::size_t>> peaks;
  for (std::size_t lag = rate / 4; lag + w < n; ++lag) {
    const auto r = [&](std::size_t l) {
      const double e = std::sqrt(energy[n - l] * (energy[n] - energy[l]));
      return e > 0 ? a[l] / e : 0.0;
    };
    if (r(lag) > r(lag - 1) && r(lag) >= r(lag + 1)) peaks.push_back({r(lag), lag});
  }
  std::sort(peaks.rbegin(), peaks.rend());
  peaks.resize(std::min<std::size_t>(peaks.size(), 48));
  std::sort(peaks.begin(), peaks.end(), [](auto p, auto q) { return p.second < q.second; });
  Repeat best;
  std::vector<double> products(n + 1);  // running sums of x[i] * x[i + lag]
  for (const auto& [r, peak] : peaks) {
    double match = 0.0;
    for (std::size_t lag = peak - 1; lag <= peak + 1; ++lag) {
      for (std::size_t i = 0; i + lag < n; ++i) products[i + 1] = products[i] + x[i] * x[i + lag];
      for (std::size_t at = 0; at + lag + w <= n; at += static_cast<std::size_t>(rate / 4)) {
        const double xy = products[at + w] - products[at];
        const double e =
            std::sqrt((energy[at + w] - energy[at]) * (energy[at + lag + w] - energy[at + lag]));
        if (e > 0) match = std::max(match, xy / e);
      }
    }
    if (match >= same) return {static_cast<double>(peak) / rate, match};
    best.match = std::max(best.match, match);
  }
  return best;
}

constexpr double kWindow = 4.0;  // about two bars
constexpr double kSame = 0.95;

TEST(LevelTrack, NoStretchComesRoundAgainWithinAMinute) {
  for (int group = 0; group < 3; ++group) {
    auto track = platform::music::levelTrack(group);
    const std::vector<float> s = render(*track, 70.0);
    const Repeat r = firstRepeat(s, kWindow, kSame);
    std::printf("group %d: first repeat %.1f s, closest likeness %.3f\n", group, r.lag, r.match);
    EXPECT_EQ(r.lag, 0.0) << "group " << group << " repeats after " << r.lag << " s";
  }
}

// The measure finds a repeat where there is one: a short stretch looped, and the piece itself
// coming round after its intro, which must be a minute or more on.
TEST(LevelTrack, TheMeasureFindsARepeat) {
  auto track = platform::music::levelTrack(2);
  std::vector<float> s = render(*track, 90.0);
  const Repeat whole = firstRepeat(s, kWindow, kSame);
  std::printf("the fastest piece comes round after %.1f s (likeness %.3f)\n", whole.lag,
              whole.match);
  EXPECT_GE(whole.lag, 60.0);
  EXPECT_LE(whole.lag, 70.0) << "the piece does come round: the measure can see it";
  std::vector<float> looped(static_cast<std::size_t>(30.0 * kRate));
  const std::size_t loop = static_cast<std::size_t>(14.5 * kRate);
  for (std::size_t i = 0; i < looped.size(); ++i) looped[i] = s[10 * kRate + i % loop];
  EXPECT_NEAR(firstRepeat(looped, kWindow, kSame).lag, 14.5, 0.05);
}

TEST(LevelTrack, TheSameSamplesHoweverTheBuffersAreCut) {
  const unsigned seed = testing_support::testSeed();
  std::mt19937 random(seed);
  for (int group = 0; group < 3; ++group) {
    auto a = platform::music::levelTrack(group), b = platform::music::levelTrack(group);
    const std::vector<float> even = render(*a, 12.0, 1024);
    std::vector<float> odd(even.size());
    for (std::size_t at = 0; at < odd.size();) {
      const int n =
          std::min<int>(static_cast<int>(random() % 700) + 1, static_cast<int>(odd.size() - at));
      b->render(odd.data() + at, n);
      at += static_cast<std::size_t>(n);
    }
    float worst = 0.0f;
    for (std::size_t i = 0; i < even.size(); ++i)
      worst = std::max(worst, std::abs(even[i] - odd[i]));
    EXPECT_LT(worst, 1e-6f) << "group " << group;
  }
}

// A silenced voice skips; heard again, it is in time with one that played all along once the
// notes the silence cut have ended: at once but for the last notes' tails if it comes back on a
// bar's start, within a bar or so elsewhere.
TEST(LevelTrack, BackInTimeAfterASilentStretch) {
  const int group = 1;
  const double bar = 4 * 60.0 / platform::music::levelTrackBpm(group);
  const struct {
    double silentFrom, backAt;
  } cases[] = {{1.0, 6.3},     {3.0, 3.01},     {0.0, 30.0},    {20.0, 67.7},
               {1.0, 3 * bar}, {10.0, 9 * bar}, {0.5, 30 * bar}};
  for (const auto& c : cases) {
    auto played = platform::music::levelTrack(group), skipped = platform::music::levelTrack(group);
    const auto from = static_cast<std::size_t>(c.silentFrom * kRate);
    const auto resumed = static_cast<std::size_t>(std::llround(c.backAt * kRate));
    const std::vector<float> all = render(*played, c.backAt + 9.0);
    std::vector<float> before(from);
    skipped->render(before.data(), static_cast<int>(from));
    skipped->skip(static_cast<int>(resumed - from));
    const std::vector<float> after = render(*skipped, 8.0);
    // The longest notes (a pad and its tail, a slow pluck) end within 1.3 s of their bar's end.
    const bool onBar = resumed % static_cast<std::size_t>(std::llround(bar * kRate)) == 0;
    const auto settled = static_cast<std::size_t>(((onBar ? 0.0 : bar) + 1.3) * kRate);
    double diff = 0.0, level = 0.0;
    for (std::size_t i = settled; i < after.size(); ++i) {
      diff += std::pow(after[i] - all[resumed + i], 2.0);
      level += std::pow(all[resumed + i], 2.0);
    }
    EXPECT_GT(level, 0.0);
    EXPECT_LT(diff, 1e-9 * level) << c.silentFrom << " .. " << c.backAt;
  }
}

// A whole piece and its first repeat stay within a clip's peak, with the rare piled-up hits
// rounded off rather than left over. (That the bars join without a step is the note player's
// test: a note ringing over a join sounds whole.)
TEST(LevelTrack, WithinTheClipPeak) {
  for (int group = 0; group < 3; ++group) {
    auto track = platform::music::levelTrack(group);
    const std::vector<float> s = render(*track, 100.0);
    float top = 0.0f;
    for (float v : s) top = std::max(top, std::abs(v));
    std::printf("group %d: peak %.3f\n", group, top);
    EXPECT_LE(top, 0.5f);
    EXPECT_GT(top, 0.3f);
  }
}

// The three pieces as the mix plays them (each clip at its gain) stand at one loudness.
TEST(LevelTrack, TheThreePiecesAtOneLoudness) {
  platform::ClipBank bank;
  std::vector<double> lufs;
  for (const char* name : {"music_level", "music_level_2", "music_level_3"}) {
    auto clip = bank.get(name);
    ASSERT_TRUE(clip && clip->stream) << name;
    EXPECT_TRUE(clip->samples.empty()) << name << " keeps no samples";
    std::vector<float> s = render(*clip->stream(), 70.0);
    for (float& v : s) v *= clip->gain;
    lufs.push_back(platform::meter::integratedLufs({s, 1, kRate}));
    std::printf("%s: %.2f LUFS\n", name, lufs.back());
  }
  EXPECT_LE(
      *std::max_element(lufs.begin(), lufs.end()) - *std::min_element(lufs.begin(), lufs.end()),
      1.0);
}

}  // namespace
