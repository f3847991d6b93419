// SPDX-License-Identifier: MIT
// The filters behind the game's synthesised sound.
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

}  // namespace platform::synth
