// SPDX-License-Identifier: MIT
// The game's sound as a world system: each frame it turns the world's audio sources (plays of
// synthesised clips) and live sounds (engines, tyres, wind) into voices, and an output (the
// sound card, or a recording in tests) pulls mixed stereo samples through renderStereo(), or
// one channel for a mono device through render().
//
// The mix: every voice is scaled by the listener's volume and by its bus (music or effects,
// plain gains another part of the game may set); a sound with a place in the world is heard by
// its distance from the listener (the camera being drawn): quieter and duller further off,
// panned to its side, and a little higher while it comes closer, lower while it goes. Live
// sounds are the player's car and stay centred. Music gives way by a few dB while a cue longer
// than half a second plays (a short beep does not push it down), and one music changing to
// another cross-fades. The sum goes through fixed headroom and a peak limiter, so the output
// never passes kCeiling however many voices play. Voices fade in and out over a few
// milliseconds, so none starts or stops with a click. With more than kMaxVoices, the one with
// the lowest priority (then the quietest) gives way. While the listener's pause flag is set the
// output fades to silence and every voice holds where it is. Music played again by a new source
// (a reloaded scene) carries on where it was.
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
  static constexpr float kCeiling = 0.79f;   // -2 dBFS: the peaks between samples stay under -1
  static constexpr double kCrossfade = 1.5;  // seconds one music takes to give way to another

  enum class Bus { Master, Music, Effects };
  struct LimiterStats {
    std::uint64_t frames = 0;   // rendered since the mixer was made
    std::uint64_t over3dB = 0;  // of which the limiter took more than 3 dB off
  };

  Mixer();
  ~Mixer() override;

  // Game thread, once a frame: starts, updates and ends voices from the world's sources.
  void frameEnd(World& world) override;
  bool playsSound() const override { return true; }
  // Any one thread at a time: the next `frames` frames, overwriting `out` (2 x frames floats,
  // left and right interleaved). `music` and `effects`, when given, receive the same frames of
  // each bus alone, before the limiter (for measuring the balance); `live`, the live sounds
  // among the effects (the car's voices, without the clips' one-shots).
  void renderStereo(float* out, int frames, float* music = nullptr, float* effects = nullptr,
                    float* live = nullptr);
  // The same for a mono device: the two channels' average.
  void render(float* out, int frames);

  // 0..1 (clamped), 1 unless set; any thread.
  void setGain(Bus bus, float gain);
  float gain(Bus bus) const;
  LimiterStats limiterStats() const;

  // Another thread (the sound card's) is making the clips: a play whose clip is not made yet
  // starts once it is, instead of the game thread stopping to make it.
  void makeClipsAside() { aside_ = true; }

  // Voices sounding now (not counting those fading out).
  std::size_t voices() const;
  ClipBank& clips() { return clips_; }

 private:
  // Where a voice is heard from: -1 left .. 1 right, the low-pass's cutoff, the doppler's rate.
  struct Place {
    float pan = 0.0f;
    float cutoff = 20000.0f;
    float rate = 1.0f;
  };
  struct Voice {
    std::shared_ptr<const Clip> clip;    // a clip voice...
    std::shared_ptr<LiveVoice> live;     // ...or a live one
    std::unique_ptr<ClipStream> stream;  // a streamed clip's own, opened as it first sounds
    double at = 0.0;  // where a clip voice is in its clip (doppler moves it in fractions)
    bool loop = false;
    bool stopping = false;  // fading out, then gone
    bool ended = false;
    float gain = 0.0f;    // now, gliding to target
    float target = 0.0f;  // wanted, set by the game thread
    int priority = 50;
    const void* key = nullptr;  // the source or live voice it belongs to; compared only
    ObjectId owner;
    Place place, now;     // wanted, and where it has glided to
    float dull = 0.0f;    // the distance low-pass's state
    bool slowIn = false;  // music taking over from another: fades in over kCrossfade
  };
  struct Seen {
    ObjectId owner;
    float distance = -1.0f;  // from the listener at the last frame (none yet)
    std::int32_t plays = 0;
    std::uint64_t walk = 0;  // the last frameEnd that found its source
    bool waiting = false;    // played, its clip not made yet
  };
  struct Wanted {  // what the game thread found this frame
    const void* key;
    ObjectId owner;
    float gain;
    bool sounding;  // a loop's source still plays; a live layer still reported
    Place place;
  };
  // Whether `v` may sound now, stopping a voice that matters less when all are taken.
  bool makeRoom(const Voice& v);
  // Adds `frames` of `v` into the stereo `out` (and the stems, when given).
  void mixVoice(Voice& v, float* out, float* stem, float* live, int frames);

  ClipBank clips_;
  bool aside_ = false;
  std::map<const AudioSource*, Seen> seen_;
  std::uint64_t walk_ = 0;
  std::vector<AudioSource*> sources_;  // scratch for frameEnd, as are the two below
  std::vector<Component*> lives_;
  std::vector<LiveLayer> layers_;

  mutable std::mutex mutex_;  // guards everything below
  std::vector<Voice> voices_;
  std::vector<float> scratch_, mono_;
  bool paused_ = false;
  float gains_[3] = {1.0f, 1.0f, 1.0f};  // by Bus
  LimiterStats stats_;
  float pauseGain_ = 1.0f;
  float duck_ = 1.0f;
  float musicGain_ = 1.0f;  // the listener's category gains, taken at each frameEnd
  float effectsGain_ = 1.0f;
  float limiter_ = 0.0f;  // the limiter's peak envelope
};

}  // namespace platform
