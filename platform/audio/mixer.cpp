// SPDX-License-Identifier: MIT
// The mixer's two halves: frameEnd() on the game thread decides what sounds and how loud;
// render() on the audio thread makes the samples. They meet under one lock, held briefly.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/scene_object.h"
#include "platform/render/camera.h"

namespace platform {

namespace {

// Fixed headroom before the limiter: a few loud voices together still pass untouched.
constexpr float kHeadroom = 0.7f;
// Music under a cue long enough to need room (-4 dB); a shorter cue leaves it alone.
constexpr float kDucked = 0.63f;
constexpr double kShortCue = 0.5;  // seconds
// Within this distance a sound is at full level; twice as far, half as loud.
constexpr float kNear = 8.0f;
constexpr float kSilent = 1e-4f;
constexpr int kBlock = 64;
// How far to one side a sound in the world may go: never wholly out of one ear.
constexpr float kWidestPan = 0.7f;
// Doppler, kept gentle: half the true shift, at most a semitone and a bit either way.
constexpr float kSpeedOfSound = 343.0f;
constexpr float kDopplerShare = 0.5f;
constexpr float kDopplerMost = 0.08f;
constexpr float kOpenCutoff = 18000.0f;  // at or above this the distance low-pass is skipped
const float kLimited3dB = std::pow(10.0f, -3.0f / 20.0f);

float glide(float seconds) { return 1.0f - std::exp(-1.0f / (seconds * Mixer::kRate)); }
const float kFade = glide(0.004f);       // voice gains: in and out in about 15 ms
const float kPlaceGlide = glide(0.05f);  // pan, cutoff and rate follow a moving source
const float kPauseFade = glide(0.003f);  // the pause flag
const float kDuckDown = glide(0.03f);    // music making room for a cue...
const float kDuckUp = glide(0.35f);      // ...and coming back
const float kRelease = std::exp(-1.0f / (0.15f * Mixer::kRate));  // limiter release
// A music voice handing over to another moves its gain at most this much a sample.
const float kCrossfadeStep = static_cast<float>(1.0 / (Mixer::kCrossfade * Mixer::kRate));

float distanceGain(float d) { return d <= kNear ? 1.0f : kNear / (kNear + (d - kNear)); }

// Duller with distance: the air and whatever stands between take the treble first.
float distanceCutoff(float d) {
  return d <= kNear ? 20000.0f : std::max(900.0f, 20000.0f * std::pow(kNear / d, 1.4f));
}

}  // namespace

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

std::size_t Mixer::voices() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.stopping; }));
}

void Mixer::frameEnd(World& world) {
  const AudioService* listener = world.services().audio;
  const float volume = listener ? std::clamp(listener->volume, 0.0f, 1.0f) : 1.0f;
  // The world keeps its sources, live sounds and cameras listed by kind, so nothing here walks
  // the scene; the listener is the camera being drawn (the enabled one with the highest depth).
  const std::vector<AudioSource*>& sources = world.componentsOf<AudioSource>();
  sources_.assign(sources.begin(), sources.end());
  lives_.clear();
  for (LiveSound* l : world.componentsOf<LiveSound>())
    if (auto* c = dynamic_cast<Component*>(l); c && c->isActiveAndEnabled()) lives_.push_back(c);
  const Camera* cam = nullptr;
  for (const Camera* k : world.componentsOf<Camera>())
    if (k->isActiveAndEnabled() && (!cam || k->depth >= cam->depth)) cam = k;
  const glm::vec3 ear = cam ? cam->transform().position() : glm::vec3(0.0f);
  const glm::vec3 right = cam ? cam->transform().right() : glm::vec3(1, 0, 0);
  const float dt = static_cast<float>(world.time().unscaledDeltaTime);

  std::vector<Wanted> wanted;
  std::vector<Voice> started;
  for (AudioSource* s : sources_) {
    const ObjectId owner = s->object().id();
    Seen& seen = seen_[s];
    if (!(seen.owner == owner)) seen = {owner};  // a new source at a reused address
    float gain = volume * std::max(0.0f, s->volume);
    Place place;
    if (s->spatial && cam) {
      const glm::vec3 towards = s->transform().position() - ear;
      const float d = glm::length(towards);
      gain *= distanceGain(d);
      // Full width only a few metres out: a sound at the listener's head is in both ears.
      if (d > 1e-3f)
        place.pan = kWidestPan * std::min(1.0f, d / 3.0f) * glm::dot(towards / d, right);
      place.cutoff = distanceCutoff(d);
      if (seen.distance >= 0.0f && dt > 0.0f) {
        const float receding = kDopplerShare * (d - seen.distance) / dt;
        place.rate = std::clamp(kSpeedOfSound / (kSpeedOfSound + receding), 1.0f - kDopplerMost,
                                1.0f + kDopplerMost);
      }
      seen.distance = d;
    }
    wanted.push_back({s, owner, gain, s->isActiveAndEnabled() && s->isPlaying(), place});
    if (s->playCount() > seen.plays && s->isActiveAndEnabled()) seen.waiting = true;
    seen.plays = s->playCount();
    // A play waits for its clip while another thread makes it, as long as its source plays.
    if (!s->isActiveAndEnabled() || (s->loop && !s->isPlaying())) seen.waiting = false;
    if (!seen.waiting) continue;
    auto clip = aside_ ? clips_.ifMade(s->clip) : clips_.get(s->clip);
    if (!clip && aside_ && isClipName(s->clip)) continue;
    seen.waiting = false;
    if (!clip) continue;
    Voice v;
    v.priority = clip->priority;
    v.clip = std::move(clip);
    v.loop = s->loop;
    v.target = gain;
    v.key = s;
    v.owner = owner;
    v.place = v.now = place;
    started.push_back(std::move(v));
  }
  for (Component* c : lives_) {
    layers_.clear();
    dynamic_cast<LiveSound&>(*c).liveLayers(layers_);
    const float near =
        volume * (cam ? distanceGain(glm::length(c->transform().position() - ear)) : 1.0f);
    for (LiveLayer& l : layers_) {
      if (!l.voice) continue;
      const float gain = near * std::clamp(l.level, 0.0f, 1.0f);
      wanted.push_back({l.voice.get(), ObjectId{}, gain, gain > 0.0f, Place{}});
      Voice v;
      v.live = std::move(l.voice);
      v.target = gain;
      v.priority = l.priority;
      v.key = v.live.get();
      v.loop = true;
      if (gain > 0.0f) started.push_back(std::move(v));  // dropped below if already sounding
    }
  }
  // Forget sources that have left the scene.
  ++walk_;
  for (AudioSource* s : sources_) seen_[s].walk = walk_;
  std::erase_if(seen_, [&](const auto& entry) { return entry.second.walk != walk_; });

  std::lock_guard lock(mutex_);
  paused_ = listener && listener->paused;
  musicGain_ = listener ? listener->categoryGain(true) : 1.0f;
  effectsGain_ = listener ? listener->categoryGain(false) : 1.0f;
  // Nothing may be pulling samples (no sound card): faded voices must not pile up meanwhile.
  if (voices_.size() > 2 * kMaxVoices)
    std::erase_if(voices_, [](const Voice& v) { return v.stopping; });
  for (Voice& v : voices_) {
    if (v.stopping) continue;
    auto w = std::find_if(wanted.begin(), wanted.end(), [&](const Wanted& x) {
      return x.key == v.key && (v.live || x.owner == v.owner);
    });
    if (w != wanted.end()) v.target = w->gain, v.place = w->place;
    // A loop sounds while its source plays; it ends with the source or its object. A one-shot
    // plays to its end.
    if (v.loop && (w == wanted.end() || !w->sounding)) v.stopping = true;
  }
  for (Voice& v : started) {
    if (v.live) {
      const bool sounding = std::any_of(voices_.begin(), voices_.end(), [&](const Voice& o) {
        return o.live == v.live && !o.stopping;
      });
      if (sounding) continue;
      // Fading out still: take it back rather than start the same voice twice.
      auto fading = std::find_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& o) { return o.live == v.live; });
      if (fading != voices_.end()) {
        if (makeRoom(v)) fading->stopping = false, fading->target = v.target;
        continue;
      }
    } else if (v.loop) {
      // The same music from a new source (the scene reloaded: a restart, a respawn, the next
      // level) carries on where it was instead of starting again.
      auto same = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& o) {
        const bool sameSource = o.key == v.key && o.owner == v.owner;
        return v.clip->music && o.clip == v.clip && o.stopping && !sameSource;
      });
      if (same != voices_.end()) {
        same->stopping = false;
        same->key = v.key;
        same->owner = v.owner;
        same->target = v.target;
        continue;
      }
      // Another music still giving way: this one takes over as slowly.
      if (v.clip->music)
        v.slowIn = std::any_of(voices_.begin(), voices_.end(), [](const Voice& o) {
          return o.clip && o.clip->music && o.stopping && o.gain > kSilent;
        });
      // A replayed loop restarts rather than doubling.
      for (Voice& old : voices_)
        if (old.loop && old.key == v.key && old.owner == v.owner) old.stopping = true;
    }
    if (makeRoom(v)) voices_.push_back(std::move(v));
  }
}

bool Mixer::makeRoom(const Voice& v) {
  if (v.clip && v.clip->music) return true;
  std::size_t sounding = 0;
  Voice* victim = nullptr;
  for (Voice& o : voices_) {
    if (o.stopping) continue;
    ++sounding;
    if (o.clip && o.clip->music) continue;
    if (!victim || o.priority < victim->priority ||
        (o.priority == victim->priority && o.target < victim->target))
      victim = &o;
  }
  if (sounding < kMaxVoices) return true;
  // Everything playing matters more (or as much, and is louder).
  if (!victim || victim->priority > v.priority ||
      (victim->priority == v.priority && victim->target >= v.target))
    return false;
  victim->stopping = true;
  return true;
}

void Mixer::mixVoice(Voice& v, float* out, float* stem, float* live, int frames) {
  const bool music = v.clip && v.clip->music;
  const float to = v.stopping ? 0.0f : v.target * (music ? duck_ * musicGain_ : effectsGain_);
  if (to == 0.0f && v.gain < kSilent) {  // unheard: no work, but a clip keeps its time
    v.gain = 0.0f;
    if (v.stopping) {
      v.ended = true;
    } else if (v.clip && v.clip->stream) {
      if (!v.stream) v.stream = v.clip->stream();
      v.stream->skip(frames);
    } else if (v.clip) {
      const double size = static_cast<double>(v.clip->samples.size());
      v.at += frames * static_cast<double>(v.now.rate);
      if (v.at >= size) {
        if (v.loop && size > 0.0)
          v.at = std::fmod(v.at, size);
        else
          v.ended = true;
      }
    }
    return;
  }
  // The place glides once a block: a moving source never steps.
  const float blockGlide = 1.0f - std::pow(1.0f - kPlaceGlide, static_cast<float>(frames));
  v.now.pan += (v.place.pan - v.now.pan) * blockGlide;
  v.now.cutoff += (v.place.cutoff - v.now.cutoff) * blockGlide;
  v.now.rate += (v.place.rate - v.now.rate) * blockGlide;
  float* src = scratch_.data();
  std::fill(src, src + frames, 0.0f);
  if (v.live) {
    v.live->render(src, frames);
  } else if (v.clip->stream) {
    // Music is heard from nowhere in particular: a stream plays at its own rate.
    if (!v.stream) v.stream = v.clip->stream();
    v.stream->render(src, frames);
  } else {
    const std::vector<float>& s = v.clip->samples;
    const double size = static_cast<double>(s.size());
    const double step = v.now.rate;
    for (int i = 0; i < frames && !v.ended; ++i) {
      if (v.at >= size) {
        if (!v.loop || s.empty()) {
          v.ended = true;
          break;
        }
        v.at -= size;
      }
      const auto k = static_cast<std::size_t>(v.at);
      const float frac = static_cast<float>(v.at - static_cast<double>(k));
      const float next = k + 1 < s.size() ? s[k + 1] : (v.loop ? s[0] : 0.0f);
      src[i] = s[k] + frac * (next - s[k]);
      v.at += step;
    }
  }
  if (v.now.cutoff < kOpenCutoff) {
    const float a = 1.0f - std::exp(-synth::kTau * v.now.cutoff / kRate);
    for (int i = 0; i < frames; ++i) src[i] = v.dull += a * (src[i] - v.dull);
  }
  // Equal power across the field, normalised so a centred voice is at unit gain in each ear.
  const float angle = (v.now.pan + 1.0f) * 0.25f * synth::kTau * 0.5f;
  const float left = std::cos(angle) * std::sqrt(2.0f), right = std::sin(angle) * std::sqrt(2.0f);
  const bool slow = music && (v.stopping || v.slowIn);
  const float bus =
      gains_[static_cast<int>(music ? Bus::Music : Bus::Effects)] * (v.clip ? v.clip->gain : 1.0f);
  for (int i = 0; i < frames; ++i) {
    if (slow)
      v.gain += std::clamp(to - v.gain, -kCrossfadeStep, kCrossfadeStep);
    else
      v.gain += (to - v.gain) * kFade;
    const float x = v.gain * bus * src[i];
    out[2 * i] += left * x;
    out[2 * i + 1] += right * x;
    if (stem) stem[2 * i] += left * x, stem[2 * i + 1] += right * x;
    if (live) live[2 * i] += left * x, live[2 * i + 1] += right * x;
  }
  if (v.slowIn && v.gain >= to) v.slowIn = false;  // taken over: later changes are quick
}

void Mixer::renderStereo(float* out, int frames, float* music, float* effects, float* live) {
  std::fill(out, out + 2 * frames, 0.0f);
  for (float* stem : {music, effects, live})
    if (stem) std::fill(stem, stem + 2 * frames, 0.0f);
  std::lock_guard lock(mutex_);
  if (scratch_.size() < kBlock) scratch_.resize(kBlock);
  const float master = gains_[static_cast<int>(Bus::Master)];
  for (int done = 0; done < frames; done += kBlock) {
    const int n = std::min(kBlock, frames - done);
    float* o = out + 2 * done;
    stats_.frames += static_cast<std::uint64_t>(n);
    if (paused_ && pauseGain_ < kSilent) {
      pauseGain_ = 0.0f;  // silent: every voice holds where it is
      continue;
    }
    const bool cue = std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) {
      return v.clip && v.clip->cue && !v.stopping && !v.ended && v.target > 0.0f &&
             static_cast<double>(v.clip->samples.size()) >= kShortCue * kRate;
    });
    const float duckTo = cue ? kDucked : 1.0f;
    const float duckRate = duckTo < duck_ ? kDuckDown : kDuckUp;
    duck_ += (duckTo - duck_) * (1.0f - std::pow(1.0f - duckRate, static_cast<float>(n)));
    for (Voice& v : voices_) {
      if (v.ended) continue;
      const bool isMusic = v.clip && v.clip->music;
      float* stem = isMusic ? music : effects;
      mixVoice(v, o, stem ? stem + 2 * done : nullptr, live && v.live ? live + 2 * done : nullptr,
               n);
    }
    const float pauseFrom = pauseGain_;
    for (int i = 0; i < n; ++i) {
      pauseGain_ += ((paused_ ? 0.0f : 1.0f) - pauseGain_) * kPauseFade;
      const float g = kHeadroom * master * pauseGain_;
      const float l = o[2 * i] * g, r = o[2 * i + 1] * g;
      limiter_ = std::max(std::max(std::abs(l), std::abs(r)), limiter_ * kRelease);
      const float cut = limiter_ > kCeiling ? kCeiling / limiter_ : 1.0f;
      if (cut < kLimited3dB) ++stats_.over3dB;
      o[2 * i] = l * cut;
      o[2 * i + 1] = r * cut;
    }
    // The stems as they reach the limiter.
    for (float* stem : {music, effects, live}) {
      if (!stem) continue;
      float p = pauseFrom;
      for (int i = 0; i < n; ++i) {
        p += ((paused_ ? 0.0f : 1.0f) - p) * kPauseFade;
        stem[2 * (done + i)] *= kHeadroom * master * p;
        stem[2 * (done + i) + 1] *= kHeadroom * master * p;
      }
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.ended; });
}

void Mixer::render(float* out, int frames) {
  if (mono_.size() < 2 * static_cast<std::size_t>(frames)) mono_.resize(2 * frames);
  renderStereo(mono_.data(), frames);
  for (int i = 0; i < frames; ++i) out[i] = 0.5f * (mono_[2 * i] + mono_[2 * i + 1]);
}

void Mixer::setGain(Bus bus, float gain) {
  std::lock_guard lock(mutex_);
  gains_[static_cast<int>(bus)] = std::clamp(gain, 0.0f, 1.0f);
}

float Mixer::gain(Bus bus) const {
  std::lock_guard lock(mutex_);
  return gains_[static_cast<int>(bus)];
}

Mixer::LimiterStats Mixer::limiterStats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

}  // namespace platform
