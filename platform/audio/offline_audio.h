// SPDX-License-Identifier: MIT
// The mixer rendered in step with game time, into memory: what a player would have heard,
// without a sound card. Tests listen through it; each frame adds that frame's worth of samples
// (unscaled time, as a sound card would play them).
#pragma once

#include <vector>

#include "platform/audio/mixer.h"

namespace platform {

class OfflineAudio : public WorldSystem {
 public:
  // Joins the world's systems until destroyed. With `stems`, the music and the effects are
  // kept apart as well, as they reach the limiter.
  explicit OfflineAudio(World& world, bool stems = false);
  ~OfflineAudio() override;
  OfflineAudio(const OfflineAudio&) = delete;
  OfflineAudio& operator=(const OfflineAudio&) = delete;

  Mixer& mixer() { return mixer_; }
  // Everything rendered since the start or the last clear(), at Mixer::kRate: mono (the two
  // channels' average), and the stereo frames themselves (left, right interleaved).
  const std::vector<float>& samples() const { return samples_; }
  const std::vector<float>& stereo() const { return stereo_; }
  // Empty unless made with stems.
  const std::vector<float>& music() const { return music_; }
  const std::vector<float>& effects() const { return effects_; }
  const std::vector<float>& live() const { return live_; }  // the car's voices among them
  void clear();

  void frameEnd(World& world) override;
  bool playsSound() const override { return true; }

 private:
  World& world_;
  Mixer mixer_;
  bool stems_;
  std::vector<float> samples_, stereo_, music_, effects_, live_;
  double owed_ = 0.0;  // samples due but not yet rendered (less than one)
};

}  // namespace platform
