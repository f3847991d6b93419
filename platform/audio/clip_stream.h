// SPDX-License-Identifier: MIT
// Sound too long to keep as samples: a clip may instead open a stream per voice, which makes its
// samples as they play (a level's music, composed bar by bar).
#pragma once

namespace platform {

class ClipStream {
 public:
  virtual ~ClipStream() = default;
  // Adds the next `frames` mono samples at synth::kRate into `out`, peaks at or below 0.5.
  // Audio thread only, one call at a time.
  virtual void render(float* out, int frames) = 0;
  // Moves on `frames` unheard: the cheap way for a silenced voice to keep its time.
  virtual void skip(int frames) = 0;
};

}  // namespace platform
