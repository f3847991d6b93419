// SPDX-License-Identifier: MIT
// Renders exactly as many samples as the game's clock has run.
#include "platform/audio/offline_audio.h"

#include <cmath>

namespace platform {

// Each frame end runs the mixer's own frame end, then renders the samples that frame's unscaled
// time is worth and appends them to buffers that grow until clear(). The mono copy is averaged
// from the stereo afterwards.
OfflineAudio::OfflineAudio(World& world, bool stems) : world_(world), stems_(stems) {
  world_.addSystem(this);
}

OfflineAudio::~OfflineAudio() { world_.removeSystem(this); }

void OfflineAudio::clear() {
  samples_.clear();
  stereo_.clear();
  music_.clear();
  effects_.clear();
  live_.clear();
}

void OfflineAudio::frameEnd(World& world) {
  mixer_.frameEnd(world);
  owed_ += world.time().unscaledDeltaTime * Mixer::kRate;
  // Only whole samples can be rendered: 735.6 owed renders 735 and carries 0.6 into the next
  // frame, so rounding never adds up.
  const double whole = std::floor(owed_);
  owed_ -= whole;
  const auto n = static_cast<std::size_t>(whole);
  const std::size_t at = samples_.size();
  samples_.resize(at + n);
  stereo_.resize(2 * (at + n));
  if (stems_)
    for (auto* stem : {&music_, &effects_, &live_}) stem->resize(2 * (at + n));
  mixer_.renderStereo(
      stereo_.data() + 2 * at, static_cast<int>(n), stems_ ? music_.data() + 2 * at : nullptr,
      stems_ ? effects_.data() + 2 * at : nullptr, stems_ ? live_.data() + 2 * at : nullptr);
  for (std::size_t i = 0; i < n; ++i)
    samples_[at + i] = 0.5f * (stereo_[2 * (at + i)] + stereo_[2 * (at + i) + 1]);
}

}  // namespace platform
