// The voices a car sounds with, rendered on the audio thread from values the car's
// EngineSound publishes each frame: the engine, the nitro's whoosh, tyre squeal, wind and the
// thump of a landing. Each reads its values once per block and glides to them, so a frame's
// step in a value never clicks.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/live_sound.h"
#include "platform/audio/synth.h"

namespace platform {

class EngineVoice : public LiveVoice {
 public:
  std::atomic<float> rpm{900.0f};
  std::atomic<float> load{0.0f};  // 0 coasting .. 1 full throttle: the harder, the brighter
  void render(float* out, int frames) override;

 private:
  synth::EngineTone tone_;
  float rpm_ = 900.0f, load_ = 0.0f;
};

// Band noise for the rush of nitro.
class WhooshVoice : public LiveVoice {
 public:
  void render(float* out, int frames) override;

 private:
  synth::Noise noise_{0x4e17u};
  synth::BandPass band_;
  synth::LowPass rumble_;
};

// A tyre sliding: a shrill, wavering tone over hiss, mostly above 1 kHz.
class SquealVoice : public LiveVoice {
 public:
  std::atomic<float> slip{0.0f};  // 0..1: how hard the tyres slide (raises the pitch a little)
  void render(float* out, int frames) override;

 private:
  synth::Noise noise_{0x5171u};
  synth::BandPass band_;
  float phase_ = 0.0f, wobble_ = 0.0f, slip_ = 0.0f;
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
