// The filters and the engine tone behind the game's synthesised sound.
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace platform::synth {

void LowPass::setCutoff(float cutoff) {
  cutoff_ = cutoff;
  a_ = 1.0f - std::exp(-kTau * std::max(cutoff, 1.0f) / kRate);
}

float BandPass::run(float x, float centre, float q) {
  // Chamberlin's filter; the frequency term is kept below the point where it turns unstable.
  if (centre != centre_)
    centre_ = centre,
    f_ = std::min(1.4f, 2.0f * std::sin(kTau * 0.5f * std::min(centre, 8000.0f) / kRate));
  const float f = f_;
  const float damp = 1.0f / std::max(q, 0.5f);
  low += f * band;
  const float high = x - low - damp * band;
  band += f * high;
  return band;
}

float EngineTone::run(float rpm, float load) {
  load = std::clamp(load, 0.0f, 1.0f);
  const float hz = std::max(rpm, 0.0f) / 60.0f * cylinders * 0.5f;
  phase += hz / kRate;
  if (phase >= 1.0f) phase -= std::floor(phase);
  cycle += hz / (cylinders * kRate);
  if (cycle >= 1.0f) cycle -= std::floor(cycle);
  // Harmonic k has amplitude 1/k^tilt: a steep tilt is a muffled idle, a shallow one a rasp.
  const float tilt = 1.9f - 0.9f * load;
  if (std::abs(tilt - tilt_) > 0.01f) {
    tilt_ = tilt;
    float norm = 0.0f;
    for (int k = 0; k < kHarmonics; ++k) norm += amp_[k] = std::pow(k + 1.0f, -tilt);
    for (float& a : amp_) a /= norm * 0.55f;
  }
  // sin(k x) by the recurrence sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x): two calls a sample.
  const float c2 = 2.0f * std::cos(kTau * phase);
  float prev = 0.0f, cur = std::sin(kTau * phase), s = 0.0f;
  for (float a : amp_) {
    s += a * cur;
    const float next = c2 * cur - prev;
    prev = cur;
    cur = next;
  }
  // Each firing starts with a short burst of noise, louder under load.
  const float burst = std::exp(-phase * 9.0f);
  rough = body.run(noise.next(), 2500.0f + 2500.0f * load);
  // No two cylinders fire quite alike: a slight swell over each cycle gives the burble.
  s *= 1.0f + 0.12f * std::sin(kTau * cycle);
  return std::clamp(s * (0.85f + 0.15f * burst) + rough * burst * (0.15f + 0.45f * load), -1.2f,
                    1.2f);
}

}  // namespace platform::synth
