// SPDX-License-Identifier: MIT
// The voices a car sounds with, rendered on the audio thread from values the car's
// EngineSound publishes each frame: the engine, the nitro's whoosh, tyre squeal, wind and the
// thump of a landing. Each reads its values once per block and glides to them, so a frame's
// step in a value never clicks.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/engine_tone.h"
#include "platform/audio/live_sound.h"
#include "platform/audio/synth.h"

namespace platform {

class EngineVoice : public LiveVoice {
 public:
  std::atomic<float> rpm{900.0f};
  std::atomic<float> load{0.0f};  // 0 coasting .. 1 full throttle: the harder, the brighter
  std::atomic<int> car{1};        // whose engine it is (synth::engineCharacter)
  void render(float* out, int frames) override;

 private:
  synth::EngineTone tone_{synth::engineCharacter(1)};
  int car_ = 1;
  float rpm_ = 900.0f, load_ = 0.0f;
};

// The rush of nitro: band noise over a low roar, brighter the faster the car and the fuller
// the boost.
class WhooshVoice : public LiveVoice {
 public:
  std::atomic<float> speed{0.0f};  // 0..1 of the car's wind range
  std::atomic<float> boost{0.0f};  // 0..1: how far the boost has come in
  void render(float* out, int frames) override;

 private:
  synth::Noise noise_{0x4e17u};
  synth::BandPass band_;
  synth::LowPass rumble_;
  float speed_ = 0.0f, boost_ = 0.0f;
};

// A tyre sliding: a narrow band of noise between about 0.8 and 1.5 kHz, wandering with the
// tyre's stick and slip; no pure tone, so it reads as rubber rather than a whistle.
class SquealVoice : public LiveVoice {
 public:
  std::atomic<float> slip{0.0f};  // 0..1: how hard the tyres slide (raises the pitch a little)
  void render(float* out, int frames) override;

 private:
  synth::Noise noise_{0x5171u};
  synth::BandPass band_, narrow_;
  float wobble_ = 0.0f, slip_ = 0.0f;
};

// Air rushing past: darker at low speed, brighter and gusting at speed.
class WindVoice : public LiveVoice {
 public:
  std::atomic<float> speed{0.0f};  // 0..1 of the car's wind range
  void render(float* out, int frames) override;

 private:
  synth::Noise noise_{0x3a1du};
  synth::LowPass air_, gust_;
  float speed_ = 0.0f;
};

// The body hitting the road: a low thud and a crunch, as strong as the last hit().
class ThumpVoice : public LiveVoice {
 public:
  void hit(float strength);  // 0..1, game thread
  void render(float* out, int frames) override;

 private:
  std::atomic<std::uint32_t> hits_{0};
  std::atomic<float> strength_{0.0f};
  std::uint32_t heard_ = 0;
  float t_ = 10.0f, now_ = 0.0f;  // seconds since the hit being played, and its strength
  synth::Noise noise_{0x7d0fu};
  synth::LowPass crunch_;
};

}  // namespace platform
