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
// Music under a cue.
constexpr float kDucked = 0.3f;
// Within this distance a sound is at full level; twice as far, half as loud.
constexpr float kNear = 8.0f;
constexpr float kSilent = 1e-4f;
constexpr int kBlock = 64;

float glide(float seconds) { return 1.0f - std::exp(-1.0f / (seconds * Mixer::kRate)); }
const float kFade = glide(0.004f);       // voice gains: in and out in about 15 ms
const float kPauseFade = glide(0.003f);  // the pause flag
const float kDuckDown = glide(0.03f);    // music making room for a cue...
const float kDuckUp = glide(0.35f);      // ...and coming back
const float kRelease = std::exp(-1.0f / (0.15f * Mixer::kRate));  // limiter release

float distanceGain(const glm::vec3& from, const glm::vec3* listener) {
  if (!listener) return 1.0f;
  const float d = glm::length(from - *listener);
  return d <= kNear ? 1.0f : kNear / (kNear + (d - kNear));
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
  const glm::vec3* at = cam ? &ear : nullptr;

  std::vector<Wanted> wanted;
  std::vector<Voice> started;
  for (AudioSource* s : sources_) {
    const ObjectId owner = s->object().id();
    const float gain = volume * std::max(0.0f, s->volume) *
                       (s->spatial ? distanceGain(s->transform().position(), at) : 1.0f);
    wanted.push_back({s, owner, gain, s->isActiveAndEnabled() && s->isPlaying()});
    Seen& seen = seen_[s];
    if (!(seen.owner == owner)) seen = {owner, 0};  // a new source at a reused address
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
    started.push_back(std::move(v));
  }
  for (Component* c : lives_) {
    layers_.clear();
    dynamic_cast<LiveSound&>(*c).liveLayers(layers_);
    const float near = volume * distanceGain(c->transform().position(), at);
    for (LiveLayer& l : layers_) {
      if (!l.voice) continue;
      const float gain = near * std::clamp(l.level, 0.0f, 1.0f);
      wanted.push_back({l.voice.get(), ObjectId{}, gain, gain > 0.0f});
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
    if (w != wanted.end()) v.target = w->gain;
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

void Mixer::mixVoice(Voice& v, float* out, int frames) {
  const bool music = v.clip && v.clip->music;
  const float to = v.stopping ? 0.0f : v.target * (music ? duck_ * musicGain_ : effectsGain_);
  if (to == 0.0f && v.gain < kSilent) {  // unheard: no work, but a clip keeps its time
    v.gain = 0.0f;
    if (v.stopping) {
      v.ended = true;
    } else if (v.clip) {
      const std::size_t size = v.clip->samples.size();
      v.at += static_cast<std::size_t>(frames);
      if (v.at >= size) {
        if (v.loop && size)
          v.at %= size;
        else
          v.ended = true;
      }
    }
    return;
  }
  float* src = scratch_.data();
  std::fill(src, src + frames, 0.0f);
  if (v.live) {
    v.live->render(src, frames);
  } else {
    const std::vector<float>& s = v.clip->samples;
    for (int i = 0; i < frames && !v.ended; ++i) {
      if (v.at >= s.size()) {
        if (!v.loop || s.empty()) {
          v.ended = true;
          break;
        }
        v.at = 0;
      }
      src[i] = s[v.at++];
    }
  }
  for (int i = 0; i < frames; ++i) {
    v.gain += (to - v.gain) * kFade;
    out[i] += v.gain * src[i];
  }
}

void Mixer::render(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  std::lock_guard lock(mutex_);
  if (scratch_.size() < kBlock) scratch_.resize(kBlock);
  for (int done = 0; done < frames; done += kBlock) {
    const int n = std::min(kBlock, frames - done);
    float* o = out + done;
    if (paused_ && pauseGain_ < kSilent) {
      pauseGain_ = 0.0f;  // silent: every voice holds where it is
      continue;
    }
    const bool cue = std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) {
      return v.clip && v.clip->cue && !v.stopping && !v.ended && v.target > 0.0f;
    });
    const float duckTo = cue ? kDucked : 1.0f;
    const float duckRate = duckTo < duck_ ? kDuckDown : kDuckUp;
    duck_ += (duckTo - duck_) * (1.0f - std::pow(1.0f - duckRate, static_cast<float>(n)));
    for (Voice& v : voices_)
      if (!v.ended) mixVoice(v, o, n);
    for (int i = 0; i < n; ++i) {
      pauseGain_ += ((paused_ ? 0.0f : 1.0f) - pauseGain_) * kPauseFade;
      const float x = o[i] * kHeadroom * pauseGain_;
      limiter_ = std::max(std::abs(x), limiter_ * kRelease);
      o[i] = limiter_ > kCeiling ? x * (kCeiling / limiter_) : x;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.ended; });
}

}  // namespace platform
