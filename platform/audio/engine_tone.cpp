// SPDX-License-Identifier: MIT
// The engine's pulses and resonances. A pulse is a raised cosine evaluated at its exact start
// between samples, so the firing rate is followed smoothly and the pulses carry little above
// a few kHz: nothing aliases.
#include "platform/audio/engine_tone.h"

#include <algorithm>
#include <cmath>

namespace platform::synth {

namespace {

// Cycle-to-cycle variation: each firing lands up to +-0.75 % of a period off its mark (the
// marks themselves keep time, as the crank does), so periods vary by about 0.6 % RMS.
constexpr float kJitter = 0.0075f;
constexpr float kLevel = 1.65f;  // the whole voice: see evenness() for how it varies

// The four cars: a brisk four, a smooth six, a lumpy eight and an odd-firing five.
const EngineCharacter kCars[4] = {
    {4, 170.0f, 610.0f, 0.10f, 0.75f, 0.55f, 0.45f, 0x1f4au},
    {6, 140.0f, 520.0f, 0.08f, 0.85f, 0.45f, 0.35f, 0x2b61u},
    {8, 105.0f, 430.0f, 0.22f, 1.05f, 0.50f, 0.80f, 0x3c5du},
    {5, 155.0f, 700.0f, 0.14f, 0.70f, 0.65f, 0.55f, 0x4d03u},
};

}  // namespace

const EngineCharacter& engineCharacter(int number) {
  return kCars[number >= 1 && number <= 4 ? number - 1 : 0];
}

void EngineTone::setCharacter(const EngineCharacter& c) {
  c_ = c;
  c_.cylinders = std::clamp(c_.cylinders, 1, static_cast<int>(cylinderAmp_.size()));
  noise_.state = 0x9e3779b9u ^ c_.seed;
  // A fixed strength per cylinder: the same pattern every cycle, heard as the half orders.
  for (int i = 0; i < c_.cylinders; ++i) {
    cylinderAmp_[i] = 1.0f + 2.0f * c_.uneven * noise_.next();
    cylinderLag_[i] = noise_.next();
  }
  cylinder_ = 0;
}

void EngineTone::fire(float rpm, float load) {
  const float firingHz = std::max(rpm, 300.0f) / 60.0f * static_cast<float>(c_.cylinders) * 0.5f;
  const double period = kRate / firingHz;
  // Off its mark by chance, and by its cylinder's own lag (uneven manifolds, firing order).
  const double at =
      next_ + period * (kJitter * noise_.next() + 0.04f * c_.uneven * cylinderLag_[cylinder_]);
  const bool overrun = burbleLeft_ > 0.0f;
  float amp = cylinderAmp_[cylinder_] * (1.0f + 0.04f * noise_.next()) * (0.7f + 0.3f * load);
  // Coasting at speed the mixture burns raggedly: some firings weak, some strong.
  if (overrun) amp *= 0.55f + 0.45f * std::abs(noise_.next());
  const float width = std::min(c_.pulseMs * (1.0f - 0.5f * load) * kRate / 1000.0f,
                               0.8f * static_cast<float>(period));
  Pulse& slot = *std::min_element(pulses_.begin(), pulses_.end(),
                                  [](const Pulse& a, const Pulse& b) { return a.start < b.start; });
  slot = {at, std::max(width, 2.0f), amp};
  if (firings) firings->push_back(at);
  // Unburnt fuel catching in the exhaust: a dozen pops a second at first, fewer as it clears.
  const float popChance = std::min(0.5f, 12.0f * c_.burble * burbleLeft_ / firingHz);
  if (overrun && 0.5f + 0.5f * noise_.next() < popChance)
    popLevel_ = 1.2f + 0.8f * std::abs(noise_.next());
  cylinder_ = (cylinder_ + 1) % c_.cylinders;
  next_ += period;
  // More firings a second carry more energy: left alone, the revs alone would lift the engine
  // by 10 dB from idle to the limiter, and an eight would drown a four. Held to 2 or 3 dB,
  // the idle is heard and pulling away does not jump out of the mix; the timbre tells the rest.
  even_ = std::pow(900.0f / std::max(rpm, 600.0f), 0.4f) *
          std::sqrt(4.0f / static_cast<float>(c_.cylinders));
}

float EngineTone::run(float rpm, float load) {
  load = std::clamp(load, 0.0f, 1.0f);
  const float revs = std::clamp((rpm - 800.0f) / 6000.0f, 0.0f, 1.0f);
  // A quick lift from a good deal of throttle at speed: the overrun burble, for a second or so.
  if (lastLoad_ > 0.5f && load < 0.15f && rpm > 2500.0f) burbleLeft_ = 1.0f;
  lastLoad_ += (load - lastLoad_) * 0.0005f;
  if (load > 0.3f || rpm < 1500.0f) burbleLeft_ = 0.0f;
  burbleLeft_ = std::max(0.0f, burbleLeft_ - 0.8f / kRate);

  while (t_ >= next_) fire(rpm, load);
  float x = 0.0f;
  for (const Pulse& p : pulses_) {
    const float at = static_cast<float>(t_ - p.start);
    if (at >= 0.0f && at < p.width) x += p.amp * (0.5f - 0.5f * std::cos(kTau * at / p.width));
  }
  t_ += 1.0;
  const float pressure = x - dc_.run(x, 25.0f);  // the pulses' mean carries no sound
  const float qe = 1.2f + 1.0f * load, qi = 2.5f + 4.0f * load;
  const float pipe = exhaust_.run(pressure, c_.exhaustHz * (1.0f + 0.6f * revs), qe) / qe;
  const float air =
      intake_.run(pressure, c_.intakeHz * (1.0f + 0.7f * load + 0.3f * revs), qi) / qi;
  const float hiss = rasp_.run(noise_.next(), 3500.0f) * std::min(1.0f, 2.5f * x) * load * c_.rasp;
  float pop = 0.0f;
  if (popLevel_ > 1e-3f) {
    pop = popLevel_ * pop_.run(noise_.next(), 1300.0f, 2.0f);
    popLevel_ *= 0.9975f;  // gone in about 10 ms
  }
  const float out = 0.45f * pressure + (0.9f + 0.4f * load) * pipe + (0.35f + 0.9f * load) * air +
                    1.5f * hiss + pop;
  // Full throttle is told by its timbre more than its level: the intake's resonance alone
  // would make it 5 dB louder than a coast at the same revs.
  return std::clamp(kLevel * even_ * out / (1.0f + 0.35f * load), -1.0f, 1.0f);
}

}  // namespace platform::synth
