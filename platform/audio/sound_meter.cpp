// SPDX-License-Identifier: MIT
// The meter's sums. Loudness: K-weighted mean squares of 400 ms blocks, -0.691 + 10 log10 of
// their sum over channels; the constant makes a 997 Hz sine at full scale in one channel read
// -3.01 LUFS. True peak: a 4x interpolating filter (windowed sinc) between the samples.
#include "platform/audio/sound_meter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace platform::meter {

namespace {

// Loudness runs each channel through the shelf and then the high-pass, sums the squares over
// channels and averages them over blocks or over the whole recording. True peak filters the raw
// samples instead, and the band functions and the autocorrelation share one in-place Fourier
// transform. Averages are taken on linear powers, and decibels serve for gates and results, with
// kSilence in place of the logarithm of zero.
constexpr double kPi = std::numbers::pi;
constexpr double kBlock = 0.4;  // seconds a momentary block spans
constexpr double kStep = 0.1;   // and how far apart blocks start

double lufs(double power) { return power > 0.0 ? -0.691 + 10.0 * std::log10(power) : kSilence; }

// Squares of the K-weighted signal, summed over channels, frame by frame.
std::vector<double> weightedSquares(const Recording& r) {
  const std::size_t frames = r.frames();
  std::vector<double> square(frames, 0.0);
  for (int c = 0; c < r.channels; ++c) {
    // Each channel gets fresh filters, since a Biquad remembers its last two inputs and outputs
    // and would carry one channel's tail into the next.
    Biquad shelf = kShelf(r.rate), high = kHighPass(r.rate);
    for (std::size_t i = 0; i < frames; ++i) {
      const double y = high.run(shelf.run(r.samples[i * r.channels + c]));
      square[i] += y * y;
    }
  }
  return square;
}

// The summed K-weighted mean square of every block.
std::vector<double> blockPowers(const Recording& r) {
  const std::size_t frames = r.frames();
  const auto block = static_cast<std::size_t>(std::llround(kBlock * r.rate));
  const auto step = static_cast<std::size_t>(std::llround(kStep * r.rate));
  // A step of 0 would keep the loop below from ever ending, and a recording shorter than one block
  // has no blocks at all.
  if (r.channels < 1 || frames < block || step == 0) return {};
  const std::vector<double> square = weightedSquares(r);
  // prefix[i] is the sum of the first i squares, so a block's sum is one subtraction however much
  // the blocks overlap.
  std::vector<double> prefix(frames + 1, 0.0);
  for (std::size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + square[i];
  std::vector<double> out;
  // Only full blocks count: one second at 44100 Hz has blocks of 17640 frames every 4410, which
  // makes 7, the last starting at 26460.
  for (std::size_t at = 0; at + block <= frames; at += step)
    out.push_back((prefix[at + block] - prefix[at]) / static_cast<double>(block));
  return out;
}

// In place, forward and unscaled; the length must be a power of two, as both the reordering and
// the doubling passes rely on it.
void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // j runs through the bit-reversed values of i by adding one from the top bit down: with n = 8, i
  // = 1 gives j = 4 and i = 3 gives j = 6. Swapping only when i < j exchanges each pair once, not
  // back again.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins pairs of transforms of len / 2 points into one of len, with wk stepping round
  // the circle by w.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

}  // namespace

Recording Recording::slice(double from, double to) const {
  Recording out{{}, channels, rate};
  const double total = static_cast<double>(frames());
  // Both ends are clamped before the cast, because a negative double has no valid unsigned value.
  // A range that is reversed or wholly outside comes out empty, with the channels and rate kept.
  const auto a = static_cast<std::size_t>(std::clamp(from * rate, 0.0, total));
  const auto b = static_cast<std::size_t>(std::clamp(to * rate, 0.0, total));
  if (b > a)
    out.samples.assign(samples.begin() + static_cast<long>(a * channels),
                       samples.begin() + static_cast<long>(b * channels));
  return out;
}

Biquad kShelf(int rate) {
  const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
  // The tangent makes up for the frequency warping of the bilinear transform, so the corner stays
  // at f0 whatever the rate. Dividing by a0 gives the leading coefficient of 1 that Biquad
  // assumes. The gain is 1 at 0 Hz and rises to vh, about 1.58, at the top.
  const double k = std::tan(kPi * f0 / rate);
  const double vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  Biquad f;
  f.b0 = (vh + vb * k / q + k * k) / a0;
  f.b1 = 2.0 * (k * k - vh) / a0;
  f.b2 = (vh - vb * k / q + k * k) / a0;
  f.a1 = 2.0 * (k * k - 1.0) / a0;
  f.a2 = (1.0 - k / q + k * k) / a0;
  return f;
}

Biquad kHighPass(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(kPi * f0 / rate);
  const double a0 = 1.0 + k / q + k * k;
  Biquad f;
  // These three sum to zero, so a constant offset in the recording adds nothing to the loudness
  // once the filter has settled.
  f.b0 = 1.0, f.b1 = -2.0, f.b2 = 1.0;
  f.a1 = 2.0 * (k * k - 1.0) / a0;
  f.a2 = (1.0 - k / q + k * k) / a0;
  return f;
}

// Empty, rather than silent, for a recording shorter than one block.
std::vector<double> momentaryLufs(const Recording& r) {
  std::vector<double> out = blockPowers(r);
  for (double& p : out) p = lufs(p);
  return out;
}

double integratedLufs(const Recording& r) {
  const std::vector<double> blocks = blockPowers(r);
  // Compares each block in LUFS but averages the powers, since a mean of decibels would understate
  // the loud blocks. Returns 0 when no block passes.
  auto gatedMean = [&](double gate) {
    double sum = 0.0;
    std::size_t n = 0;
    for (double p : blocks)
      if (lufs(p) > gate) sum += p, ++n;
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0.0) return kSilence;
  // Blocks at -20, -20 and -60 average about -21.8, which puts this gate near -31.8; the -60 block
  // drops out and the result is -20.
  return lufs(gatedMean(lufs(absolute) - 10.0));
}

double loudnessLufs(const Recording& r) {
  if (r.channels < 1 || r.frames() == 0) return kSilence;
  const std::vector<double> square = weightedSquares(r);
  double sum = 0.0;
  for (double v : square) sum += v;
  return lufs(sum / static_cast<double>(square.size()));
}

double truePeakDb(const Recording& r) {
  // 49 taps: phase 0 lands on the samples themselves, phases 1-3 between them.
  constexpr int kTaps = 49, kCentre = 24, kUp = 4;
  // Built once, on the first call. The window would reach zero one tap beyond either end, so all
  // 49 taps contribute.
  static const std::vector<double> h = [] {
    std::vector<double> t(kTaps);
    for (int m = 0; m < kTaps; ++m) {
      const double x = static_cast<double>(m - kCentre) / kUp;
      const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
      const double window = 0.5 + 0.5 * std::cos(kPi * (m - kCentre) / (kCentre + 1.0));
      t[m] = sinc * window;
    }
    return t;
  }();
  const std::size_t frames = r.frames();
  double top = 0.0;
  for (int c = 0; c < r.channels; ++c) {
    auto at = [&](std::ptrdiff_t i) {
      return i < 0 || i >= static_cast<std::ptrdiff_t>(frames) ? 0.0
                                                               : r.samples[i * r.channels + c];
    };
    // y estimates the signal at frame n - 6 + p / 4, because the filter's centre lies 6 frames in.
    // The loop therefore runs 6 frames past the end to cover the last samples, with at() giving
    // zeros outside the recording.
    for (std::ptrdiff_t n = 0; n < static_cast<std::ptrdiff_t>(frames) + kCentre / kUp; ++n)
      for (int p = 0; p < kUp; ++p) {
        double y = 0.0;
        for (int m = p, k = 0; m < kTaps; m += kUp, ++k) y += h[m] * at(n - k);
        top = std::max(top, std::abs(y));
      }
  }
  return top > 0.0 ? 20.0 * std::log10(top) : kSilence;
}

double largestRise(const std::vector<double>& momentary, double seconds, double floor) {
  const auto within = static_cast<std::size_t>(std::llround(seconds / kStep));
  double rise = 0.0;
  // With a floor of -70, going from -120 to -30 counts as a rise of 40. A sequence that only falls
  // gives 0.
  for (std::size_t i = 0; i < momentary.size(); ++i)
    for (std::size_t j = i + 1; j <= i + within && j < momentary.size(); ++j)
      rise = std::max(rise, std::max(momentary[j], floor) - std::max(momentary[i], floor));
  return rise;
}

std::vector<double> powerSpectrum(const Recording& r, std::size_t size) {
  const std::size_t frames = r.frames();
  while (size > 256 && size > frames) size /= 2;
  std::vector<double> out(size / 2 + 1, 0.0);
  // Fewer than 256 frames leave an all-zero spectrum, which reads as kSilence. Past this point at
  // least one segment fits, so the final division is never by zero.
  if (frames < size || r.channels < 1) return out;
  std::vector<double> window(size);
  double windowPower = 0.0;
  for (std::size_t i = 0; i < size; ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / size);
    windowPower += window[i] * window[i];
  }
  std::vector<std::complex<double>> a(size);
  std::size_t segments = 0;
  for (std::size_t at = 0; at + size <= frames; at += size / 2, ++segments) {
    for (std::size_t i = 0; i < size; ++i) {
      double mono = 0.0;
      for (int c = 0; c < r.channels; ++c) mono += r.samples[(at + i) * r.channels + c];
      a[i] = window[i] * mono / r.channels;
    }
    fft(a);
    for (std::size_t k = 0; k < out.size(); ++k) {
      // The input is real, so the bins above size / 2 mirror those below and are folded in by
      // doubling; bin 0 and bin size / 2 have no mirror.
      const double twoSided = k == 0 || k == size / 2 ? 1.0 : 2.0;
      out[k] += twoSided * std::norm(a[k]) / (static_cast<double>(size) * windowPower);
    }
  }
  for (double& p : out) p /= static_cast<double>(segments);
  return out;
}

double bandDb(const std::vector<double>& spectrum, int rate, double lo, double hi) {
  if (spectrum.size() < 2) return kSilence;
  // The transform length is recovered from the bin count, since powerSpectrum may have shortened
  // it: 4097 bins mean 8192 points, about 5.4 Hz a bin at 44100.
  const double binHz = static_cast<double>(rate) / (2.0 * static_cast<double>(spectrum.size() - 1));
  double sum = 0.0;
  for (std::size_t k = 0; k < spectrum.size(); ++k) {
    const double hz = static_cast<double>(k) * binHz;
    if (hz >= lo && hz <= hi) sum += spectrum[k];
  }
  return powerDb(sum);
}

// Computes the whole spectrum on each call; for several bands of one recording, make it once and
// use the other overload.
double bandDb(const Recording& r, double lo, double hi) {
  return bandDb(powerSpectrum(r), r.rate, lo, hi);
}

double powerDb(double meanSquare) {
  return meanSquare > 0.0 ? 10.0 * std::log10(meanSquare) : kSilence;
}

std::vector<double> autocorrelation(const std::vector<double>& x) {
  std::size_t size = 1;
  while (size < 2 * x.size()) size <<= 1;  // zero padded: no lag wraps round onto another
  std::vector<std::complex<double>> a(size);
  for (std::size_t i = 0; i < x.size(); ++i) a[i] = x[i];
  fft(a);
  // The power spectrum's inverse transform, by the forward one: it is real and even.
  for (auto& v : a) v = std::norm(v);
  fft(a);
  std::vector<double> r(x.size());
  // Two forward transforms scale by size, which is divided out here: {1, 2} gives {5, 2}. Sums are
  // not evened out for the fewer products at long lags.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = a[i].real() / static_cast<double>(size);
  return r;
}

}  // namespace platform::meter
