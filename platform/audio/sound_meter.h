// SPDX-License-Identifier: MIT
// Measuring sound the way a listener's ear and a broadcast meter do: loudness with K-weighting
// (momentary over 400 ms, integrated with the absolute and relative gates), true peak through
// 4x oversampling, and the energy in frequency bands. The tests use it on offline renders and
// tools/sound-meter on recordings of the real output, so both are judged by the same sums.
#pragma once

#include <cstddef>
#include <vector>

namespace platform::meter {

// Silence, in LUFS or dB: far below anything audible, but finite so it can be compared.
constexpr double kSilence = -200.0;

// Interleaved samples, `channels` to a frame (1 mono, 2 left and right).
struct Recording {
  std::vector<float> samples;
  int channels = 1;
  int rate = 44100;
  std::size_t frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
  // Seconds `from` .. `to` of it (clamped to what there is).
  Recording slice(double from, double to) const;
};

// A second-order section: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The two stages of the K-weighting at `rate`: a high shelf for the head's effect, then a
// high-pass that discounts the deep bass the ear hardly hears.
Biquad kShelf(int rate);
Biquad kHighPass(int rate);

// Momentary loudness in LUFS of each 400 ms block, one block every 100 ms (block i covers
// i * 0.1 s .. i * 0.1 s + 0.4 s). Every channel counts with weight 1.
std::vector<double> momentaryLufs(const Recording& r);
// Integrated loudness in LUFS: blocks under -70 LUFS, then those 10 LU under the mean of the
// rest, are left out. kSilence when nothing passes.
double integratedLufs(const Recording& r);
// The K-weighted loudness of the whole of `r`, ungated, however short: for a sound that lasts
// less than a momentary block.
double loudnessLufs(const Recording& r);
// The loudest moment between samples, in dB of full scale (dBTP).
double truePeakDb(const Recording& r);
// The largest rise of momentary loudness (LU) from any block to one at most `seconds` later;
// blocks quieter than `floor` LUFS count as `floor`, so rising out of silence is not infinite.
double largestRise(const std::vector<double>& momentary, double seconds, double floor = -70.0);

// Mean power of the channels mixed to one (their average), per frequency bin of `size` points
// (a power of two): Welch's average of Hann-windowed, half-overlapped segments, scaled so the
// bins add up to the signal's mean square. Bin k is at k * rate / size Hz.
std::vector<double> powerSpectrum(const Recording& r, std::size_t size = 8192);
// The power between `lo` and `hi` Hz (edges included), in dB of full scale (a full-scale sine
// carries -3 dB); kSilence for none.
double bandDb(const std::vector<double>& spectrum, int rate, double lo, double hi);
double bandDb(const Recording& r, double lo, double hi);
// r[lag] = the sum of x[i] x[i + lag], for every lag 0 .. x.size() - 1: how alike a signal is
// to itself that far on (a loop shows as a peak at its length).
std::vector<double> autocorrelation(const std::vector<double>& x);
// In dB: how far the mean square lies under or over full scale.
double powerDb(double meanSquare);

}  // namespace platform::meter
