// SPDX-License-Identifier: MIT
// A piston engine's voice made from its state. Every firing is a short pressure pulse, timed
// from the engine speed with a little cycle-to-cycle jitter and shaped by its cylinder (no two
// burn quite alike, which gives the half orders); the pulses ring an exhaust and an intake
// resonance whose pitch and sharpness follow the load. Under load the pulses are sharper and
// carry combustion rasp; off the throttle they are soft, and lifting off at high revs makes
// the exhaust pop and burble for a moment. Each car has its own character: cylinder count,
// resonances, unevenness.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio/synth.h"

namespace platform::synth {

struct EngineCharacter {
  int cylinders = 6;
  float exhaustHz = 150.0f;  // the pipe's resonance at idle; rises with the revs
  float intakeHz = 520.0f;   // the intake's resonance off the throttle; opens up under load
  float uneven = 0.12f;      // how much the cylinders' pulses differ (0 identical)
  float pulseMs = 0.9f;      // a firing's pulse at idle off the throttle; sharper under load
  float rasp = 0.5f;         // combustion noise under load
  float burble = 0.5f;       // how readily it pops on a lift-off
  std::uint32_t seed = 1;
};

// The voice of car `number` (1..4); any other number gets the first car's.
const EngineCharacter& engineCharacter(int number);

class EngineTone {
 public:
  EngineTone() { setCharacter(EngineCharacter{}); }
  explicit EngineTone(const EngineCharacter& c) { setCharacter(c); }
  void setCharacter(const EngineCharacter& c);
  const EngineCharacter& character() const { return c_; }

  // One sample at `rpm` and `load` (0 coasting .. 1 full throttle): about -25 LUFS at idle and
  // 5 dB more pulling hard at 4500 rpm; peaks under 1.
  float run(float rpm, float load);

  // When set, each firing's time (in samples since the tone began) is appended (tests).
  std::vector<double>* firings = nullptr;

 private:
  struct Pulse {
    double start = 0.0;  // in samples, with its fraction: pulses are timed between samples
    float width = 1.0f, amp = 0.0f;
  };
  void fire(float rpm, float load);

  EngineCharacter c_;
  std::array<float, 8> cylinderAmp_{}, cylinderLag_{};
  std::array<Pulse, 4> pulses_{};
  double t_ = 0.0, next_ = 0.0;  // now and the next firing, in samples
  int cylinder_ = 0;
  float lastLoad_ = 0.0f, burbleLeft_ = 0.0f, popLevel_ = 0.0f;
  float even_ = 1.0f;  // evens the loudness over engine speeds and cylinder counts
  Noise noise_;
  BandPass exhaust_, intake_, pop_;
  LowPass rasp_, dc_;
};

}  // namespace platform::synth
