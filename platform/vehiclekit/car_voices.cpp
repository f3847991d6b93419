// SPDX-License-Identifier: MIT
// How each of a car's sounds is made.
#include "platform/vehiclekit/car_voices.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using synth::kRate;
using synth::kTau;

// Per-sample glide towards a value read once per block.
float towards(float now, float target, float perSample) { return now + (target - now) * perSample; }
const float kGlide = 1.0f - std::exp(-1.0f / (0.01f * kRate));
// The squeal's narrow band, brought up to a level beside the engine's.
constexpr float kSquealGain = 4.3f;
// The engine is the car's loudest voice.
constexpr float kEngineGain = 1.7f;

}  // namespace

void EngineVoice::render(float* out, int frames) {
  const float rpmTo = rpm.load(std::memory_order_relaxed);
  const float loadTo = load.load(std::memory_order_relaxed);
  if (const int c = car.load(std::memory_order_relaxed); c != car_)
    car_ = c, tone_.setCharacter(synth::engineCharacter(c));
  for (int i = 0; i < frames; ++i) {
    rpm_ = towards(rpm_, rpmTo, kGlide);
    load_ = towards(load_, loadTo, kGlide);
    out[i] += kEngineGain * tone_.run(rpm_, load_);
  }
}

void WhooshVoice::render(float* out, int frames) {
  const float speedTo = speed.load(std::memory_order_relaxed);
  const float boostTo = boost.load(std::memory_order_relaxed);
  for (int i = 0; i < frames; ++i) {
    speed_ = towards(speed_, speedTo, kGlide);
    boost_ = towards(boost_, boostTo, kGlide);
    const float white = noise_.next();
    const float centre = 450.0f + 900.0f * speed_ + 500.0f * boost_;
    out[i] += 0.9f * band_.run(white, centre, 1.2f) + 0.7f * rumble_.run(white, 140.0f);
  }
}

void SquealVoice::render(float* out, int frames) {
  const float slipTo = slip.load(std::memory_order_relaxed);
  for (int i = 0; i < frames; ++i) {
    slip_ = towards(slip_, slipTo, kGlide);
    // The band wanders slowly at random, and rises a little the harder the tyres slide.
    wobble_ = towards(wobble_, noise_.next(), 0.0008f);
    const float hz = 950.0f + 300.0f * slip_ + 600.0f * wobble_;
    // Two resonant stages in a row: a band a little over 100 Hz wide.
    const float q = 7.0f;
    const float band = narrow_.run(band_.run(noise_.next(), hz, q) / q, hz, q) / q;
    out[i] += kSquealGain * band;
  }
}

void WindVoice::render(float* out, int frames) {
  const float speedTo = speed.load(std::memory_order_relaxed);
  for (int i = 0; i < frames; ++i) {
    speed_ = towards(speed_, speedTo, kGlide);
    const float white = noise_.next();
    const float gusts = 0.7f + 0.6f * std::clamp(gust_.run(white, 0.7f) * 25.0f, -0.5f, 0.5f);
    out[i] += 1.6f * gusts * air_.run(white, 250.0f + 2200.0f * speed_);
  }
}

void ThumpVoice::hit(float strength) {
  strength_.store(std::clamp(strength, 0.0f, 1.0f), std::memory_order_relaxed);
  hits_.fetch_add(1, std::memory_order_release);
}

void ThumpVoice::render(float* out, int frames) {
  if (const std::uint32_t h = hits_.load(std::memory_order_acquire); h != heard_) {
    heard_ = h;
    t_ = 0.0f;
    now_ = strength_.load(std::memory_order_relaxed);
  }
  for (int i = 0; i < frames && t_ < 1.0f; ++i, t_ += 1.0f / kRate) {
    // The pitch falls from 110 Hz to 45 Hz; this is its integral.
    const float phase = 45.0f * t_ + 65.0f * (1.0f - std::exp(-t_ * 25.0f)) / 25.0f;
    const float thud = std::sin(kTau * phase) * std::exp(-t_ * 9.0f);
    const float crunch = crunch_.run(noise_.next(), 1800.0f) * std::exp(-t_ * 30.0f);
    out[i] += now_ * std::min(1.0f, t_ * 2000.0f) * (0.9f * thud + 0.8f * crunch);
  }
}

}  // namespace platform
