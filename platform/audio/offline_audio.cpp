// Renders exactly as many samples as the game's clock has run.
#include "platform/audio/offline_audio.h"

#include <cmath>

namespace platform {

OfflineAudio::OfflineAudio(World& world) : world_(world) { world_.addSystem(this); }

OfflineAudio::~OfflineAudio() { world_.removeSystem(this); }

void OfflineAudio::frameEnd(World& world) {
  mixer_.frameEnd(world);
  owed_ += world.time().unscaledDeltaTime * Mixer::kRate;
  const double whole = std::floor(owed_);
  owed_ -= whole;
  const std::size_t at = samples_.size();
  samples_.resize(at + static_cast<std::size_t>(whole));
  mixer_.render(samples_.data() + at, static_cast<int>(whole));
}

}  // namespace platform
