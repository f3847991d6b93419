// The mixer rendered in step with game time, into memory: what a player would have heard,
// without a sound card. Tests listen through it; each frame adds that frame's worth of samples
// (unscaled time, as a sound card would play them).
#pragma once

#include <vector>

#include "platform/audio/mixer.h"

namespace platform {

class OfflineAudio : public WorldSystem {
 public:
  explicit OfflineAudio(World& world);  // joins the world's systems until destroyed
  ~OfflineAudio() override;
  OfflineAudio(const OfflineAudio&) = delete;
  OfflineAudio& operator=(const OfflineAudio&) = delete;

  Mixer& mixer() { return mixer_; }
  // Everything rendered since the start or the last clear(), mono at Mixer::kRate.
  const std::vector<float>& samples() const { return samples_; }
  void clear() { samples_.clear(); }

  void frameEnd(World& world) override;
  bool playsSound() const override { return true; }

 private:
  World& world_;
  Mixer mixer_;
  std::vector<float> samples_;
  double owed_ = 0.0;  // samples due but not yet rendered (less than one)
};

}  // namespace platform
