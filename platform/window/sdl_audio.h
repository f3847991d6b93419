// SPDX-License-Identifier: MIT
// The mixer heard through the sound card. The device is opened on a thread of its own, so the
// first frame never waits for the audio driver to probe its devices; the clips are made on that
// thread too. Until it is open, and for the whole run when there is no sound card (said once on
// stderr), the game plays on silent.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/audio/mixer.h"

namespace platform {

class SdlAudio {
 public:
  explicit SdlAudio(World& world);  // the mixer joins the world's systems until destroyed
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  Mixer& mixer() { return mixer_; }

 private:
  void open();

  World& world_;
  Mixer mixer_;
  std::atomic<std::uint32_t> device_{0};
  std::thread opener_;
};

}  // namespace platform
