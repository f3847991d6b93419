// SPDX-License-Identifier: MIT
// Sound synthesised while it plays (an engine, tyres, wind) rather than read from a clip.
//
// A component that sounds this way also derives from LiveSound. Once a frame, on the game
// thread, the mixer asks it for its layers; each layer's voice is then rendered on the audio
// thread. The two threads share only what a voice publishes through atomics, so a component
// may go at any time: the mixer keeps the voice alive until it has faded out.
#pragma once

#include <memory>
#include <vector>

namespace platform {

class LiveVoice {
 public:
  virtual ~LiveVoice() = default;
  // Adds `frames` mono samples at synth::kRate into `out`, at unit gain (the mixer applies the
  // level, the listener volume, distance and fades). Called on the audio thread only.
  virtual void render(float* out, int frames) = 0;
};

struct LiveLayer {
  std::shared_ptr<LiveVoice> voice;
  float level = 0.0f;  // 0 .. 1 now; a layer at 0 costs nothing and frees its voice
  int priority = 50;   // as Clip::priority
};

class LiveSound {
 public:
  virtual ~LiveSound() = default;
  // The layers to sound this frame (game thread). Layers left out fade away.
  virtual void liveLayers(std::vector<LiveLayer>& out) = 0;
};

}  // namespace platform
