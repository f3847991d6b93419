// SPDX-License-Identifier: MIT
// Building blocks for sound made from numbers: noise and filters, shared by the clips made at
// start-up and by the voices rendered live on the audio thread (the engine is engine_tone.h).
#pragma once

#include <cstdint>

namespace platform::synth {

constexpr int kRate = 44100;  // samples per second, everywhere in the game's audio
constexpr float kTau = 6.2831853f;

// Deterministic white noise in -1..1 (every run sounds the same).
struct Noise {
  std::uint32_t state = 0x12345u;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

// One-pole low-pass; `cutoff` in Hz, changed freely between samples.
struct LowPass {
  float y = 0.0f;
  float run(float x, float cutoff) {
    if (cutoff != cutoff_) setCutoff(cutoff);
    y += a_ * (x - y);
    return y;
  }

 private:
  void setCutoff(float cutoff);
  float cutoff_ = -1.0f, a_ = 0.0f;  // the coefficient for the last cutoff asked for
};

// State-variable band-pass: a resonant band around `centre` Hz (q > 0.5, higher is narrower).
struct BandPass {
  float low = 0.0f, band = 0.0f;
  float run(float x, float centre, float q);

 private:
  float centre_ = -1.0f, f_ = 0.0f;
};

}  // namespace platform::synth
