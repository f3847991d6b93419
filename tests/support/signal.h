// SPDX-License-Identifier: MIT
// Measuring rendered sound in tests: level, pitch and the energy above or below a frequency.
// Plain time-domain DSP on mono float samples at the mixer's rate.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/synth.h"

namespace signal_check {

using Samples = std::vector<float>;
constexpr double kRate = platform::synth::kRate;

// Seconds `from` .. `to` of a recording.
inline Samples slice(const Samples& s, double from, double to) {
  const auto a = static_cast<std::size_t>(std::clamp(from * kRate, 0.0, double(s.size())));
  const auto b = static_cast<std::size_t>(std::clamp(to * kRate, 0.0, double(s.size())));
  return Samples(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(std::max(a, b)));
}

inline float peak(const Samples& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

inline float rms(const Samples& s) {
  double sum = 0.0;
  for (float v : s) sum += double(v) * v;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / double(s.size())));
}

inline float mean(const Samples& s) {
  double sum = 0.0;
  for (float v : s) sum += v;
  return s.empty() ? 0.0f : static_cast<float>(sum / double(s.size()));
}

// Two one-pole low-passes in a row (12 dB per octave above `hz`).
inline Samples lowPass(const Samples& s, double hz) {
  const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * hz / kRate);
  Samples out(s.size());
  double y1 = 0.0, y2 = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    y1 += a * (s[i] - y1);
    y2 += a * (y1 - y2);
    out[i] = static_cast<float>(y2);
  }
  return out;
}

// What the low-pass takes away: the energy above `hz`.
inline Samples highPass(const Samples& s, double hz) {
  Samples low = lowPass(s, hz);
  for (std::size_t i = 0; i < s.size(); ++i) low[i] = s[i] - low[i];
  return low;
}

// The fundamental in Hz by autocorrelation, searched between minHz and maxHz: the shortest lag
// whose correlation comes within 10% of the best, so a period twice as long does not win.
inline float pitch(const Samples& s, double minHz, double maxHz) {
  const auto minLag = static_cast<std::size_t>(kRate / maxHz);
  const auto maxLag = static_cast<std::size_t>(kRate / minHz);
  if (s.size() <= 2 * maxLag) return 0.0f;
  std::vector<double> r(maxLag + 1, 0.0);
  const std::size_t n = s.size() - maxLag;
  double energy = 0.0;
  for (std::size_t i = 0; i < n; ++i) energy += double(s[i]) * s[i];
  if (energy <= 0.0) return 0.0f;
  double best = 0.0;
  for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i + lag];
    r[lag] = sum / energy;
    best = std::max(best, r[lag]);
  }
  for (std::size_t lag = minLag + 1; lag < maxLag; ++lag)
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
      return static_cast<float>(kRate / double(lag));
  return 0.0f;
}

// The fundamental in Hz by the cumulative mean normalised difference (as the YIN estimator
// does): the first lag whose difference dips under `threshold`, at the bottom of that dip, so
// a note with uneven cycles (an engine's cylinders) is not taken for an octave below. The
// window compared is `s` less its last maxLag + 1 samples; 0 when nothing is periodic enough.
inline float periodicPitch(const Samples& s, double minHz, double maxHz, double threshold = 0.2) {
  const auto minLag = static_cast<std::size_t>(kRate / maxHz);
  const auto maxLag = static_cast<std::size_t>(kRate / minHz);
  if (s.size() <= 2 * maxLag + 1) return 0.0f;
  const std::size_t n = s.size() - maxLag - 1;  // the lags run to maxLag + 1
  std::vector<double> d(maxLag + 2, 0.0);
  double running = 0.0;
  for (std::size_t lag = 1; lag <= maxLag + 1; ++lag) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double e = double(s[i]) - s[i + lag];
      sum += e * e;
    }
    running += sum;
    d[lag] = running > 0.0 ? sum * double(lag) / running : 1.0;
  }
  std::size_t best = minLag;
  for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
    if (d[lag] < threshold) {
      while (lag + 1 <= maxLag && d[lag + 1] < d[lag]) ++lag;
      best = lag;
      break;
    }
    if (d[lag] < d[best]) best = lag;
  }
  if (best <= minLag || best >= maxLag) return 0.0f;
  // Between samples: the parabola through the dip and its neighbours.
  const double a = d[best - 1], b = d[best], c = d[best + 1];
  const double shift = (a - 2 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
  return static_cast<float>(kRate / (double(best) + shift));
}

}  // namespace signal_check
