// Building blocks for sound made from numbers: noise, filters, and the engine's tone, shared by
// the clips made at start-up and by the voices rendered live on the audio thread.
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

// A piston engine: the firing frequency is rpm / 60 x cylinders / 2, with harmonics that open
// up under load (a dull burble off the throttle, a hard rasp at full throttle) and a little
// combustion roughness. The output peaks near 1 at full load.
struct EngineTone {
 public:
  float cylinders = 6.0f;
  float phase = 0.0f;  // 0..1 over one firing
  float cycle = 0.0f;  // 0..1 over the firings of every cylinder once
  float rough = 0.0f;
  Noise noise{0xe4617u};
  LowPass body;
  float run(float rpm, float load);

 private:
  static constexpr int kHarmonics = 10;
  float tilt_ = -1.0f;  // the tilt `amp_` was made for
  float amp_[kHarmonics] = {};
};

}  // namespace platform::synth
