// SPDX-License-Identifier: MIT
// Counting plays; the audio service (when there is one) turns them into sound.
#include "platform/audio/audio_source.h"

#include "platform/audio/clip_bank.h"
#include "platform/engine/reflection.h"

namespace platform {

// Counts even while already playing, so the mixer's once-a-frame comparison notices a replay; two
// plays within one frame start one voice.
void AudioSource::Play() {
  ++plays_;
  playing_ = true;
}

// The mixer fades a loop out; a one-shot already sounding runs to its end.
void AudioSource::Stop() { playing_ = false; }

void AudioSource::onEnable() {
  // Latched, so enabling the source again does not replay it.
  if (playOnAwake && !awakePlayed_) {
    awakePlayed_ = true;
    Play();
  }
}

STUNTDRIVE_REFLECT(AudioSource) {
  // Accepts and lists whatever the clip bank's recipes name.
  r.field("clip", &AudioSource::clip).check([](const AudioSource& s) -> std::string {
    if (isClipName(s.clip)) return "";
    std::string known;
    for (const std::string& n : clipNames()) known += (known.empty() ? "" : ", ") + n;
    return "no clip \"" + s.clip + "\" (the clips are " + known + ")";
  });
  r.field("volume", &AudioSource::volume);
  r.field("loop", &AudioSource::loop);
  r.field("playOnAwake", &AudioSource::playOnAwake);
  r.field("spatial", &AudioSource::spatial);
}

}  // namespace platform
