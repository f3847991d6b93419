// The game's sound as a world system: each frame it turns the world's audio sources (plays of
// synthesised clips) and live sounds (engines, tyres, wind) into voices, and an output (the
// sound card, or a recording in tests) pulls mixed samples through render().
//
// The mix: every voice is scaled by the listener's volume and, when it has a place in the
// world, by its distance from the listener (the camera being drawn); music is pushed down
// while a cue (countdown, finish) plays; the sum goes through fixed headroom and a peak
// limiter, so the output never passes kCeiling however many voices play. Voices fade in and out
// over a few milliseconds, so none starts or stops with a click. With more than kMaxVoices,
// the one with the lowest priority (then the quietest) gives way. While the listener's pause
// flag is set the output fades to silence and every voice holds where it is. Music played again
// by a new source (a reloaded scene) carries on where it was.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/clip_bank.h"
#include "platform/audio/live_sound.h"
#include "platform/audio/synth.h"
#include "platform/engine/object_id.h"
#include "platform/engine/world.h"

namespace platform {

class AudioSource;

class Mixer : public WorldSystem {
 public:
  static constexpr int kRate = synth::kRate;
  static constexpr std::size_t kMaxVoices = 24;
  static constexpr float kCeiling = 0.84f;  // -1.5 dBFS: under -1 dBFS once rounded to 16 bits

  Mixer();
  ~Mixer() override;

  // Game thread, once a frame: starts, updates and ends voices from the world's sources.
  void frameEnd(World& world) override;
  bool playsSound() const override { return true; }
  // Any one thread at a time: the next `frames` mono samples, overwriting `out`.
  void render(float* out, int frames);

  // Another thread (the sound card's) is making the clips: a play whose clip is not made yet
  // starts once it is, instead of the game thread stopping to make it.
  void makeClipsAside() { aside_ = true; }

  // Voices sounding now (not counting those fading out).
  std::size_t voices() const;
  ClipBank& clips() { return clips_; }

 private:
  struct Voice {
    std::shared_ptr<const Clip> clip;  // a clip voice...
    std::shared_ptr<LiveVoice> live;   // ...or a live one
    std::size_t at = 0;
    bool loop = false;
    bool stopping = false;  // fading out, then gone
    bool ended = false;
    float gain = 0.0f;    // now, gliding to target
    float target = 0.0f;  // wanted, set by the game thread
    int priority = 50;
    const void* key = nullptr;  // the source or live voice it belongs to; compared only
    ObjectId owner;
  };
  struct Seen {
    ObjectId owner;
    std::int32_t plays = 0;
    std::uint64_t walk = 0;  // the last frameEnd that found its source
    bool waiting = false;    // played, its clip not made yet
  };
  struct Wanted {  // what the game thread found this frame
    const void* key;
    ObjectId owner;
    float gain;
    bool sounding;  // a loop's source still plays; a live layer still reported
  };
  // Whether `v` may sound now, stopping a voice that matters less when all are taken.
  bool makeRoom(const Voice& v);
  void mixVoice(Voice& v, float* out, int frames);

  ClipBank clips_;
  bool aside_ = false;
  std::map<const AudioSource*, Seen> seen_;
  std::uint64_t walk_ = 0;
  std::vector<AudioSource*> sources_;  // scratch for frameEnd, as are the two below
  std::vector<Component*> lives_;
  std::vector<LiveLayer> layers_;

  mutable std::mutex mutex_;  // guards everything below
  std::vector<Voice> voices_;
  std::vector<float> scratch_;
  bool paused_ = false;
  float pauseGain_ = 1.0f;
  float duck_ = 1.0f;
  float musicGain_ = 1.0f;  // the listener's category gains, taken at each frameEnd
  float effectsGain_ = 1.0f;
  float limiter_ = 0.0f;  // the limiter's peak envelope
};

}  // namespace platform
