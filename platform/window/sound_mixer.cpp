// Clips are made once at start-up from a few oscillators and noise; mixing is a sum with a soft
// limit, on SDL's audio thread, with the voice list guarded by the device lock.
#include "platform/window/sound_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace platform {

namespace {

constexpr float kTau = 6.2831853f;

std::vector<float> tone(float seconds, float hz, float decay, float level) {
  std::vector<float> s(static_cast<std::size_t>(seconds * SoundMixer::kRate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / SoundMixer::kRate;
    const float attack = std::min(1.0f, t * 400.0f);  // no click at the start
    s[i] = level * attack * std::exp(-decay * t) * std::sin(kTau * hz * t);
  }
  return s;
}

// Deterministic noise, low-passed by a one-pole filter (0 < smooth < 1: smaller is darker).
std::vector<float> noise(float seconds, float smooth, float decay, float level) {
  std::vector<float> s(static_cast<std::size_t>(seconds * SoundMixer::kRate));
  std::uint32_t x = 0x12345u;
  float y = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    const float white = static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
    y += smooth * (white - y);
    const float t = static_cast<float>(i) / SoundMixer::kRate;
    s[i] = level * std::exp(-decay * t) * y;
  }
  return s;
}

std::vector<float> join(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One second of a low saw and its octave: whole cycles, so the loop has no seam.
std::vector<float> engine() {
  std::vector<float> s(SoundMixer::kRate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / SoundMixer::kRate;
    const float saw = 2.0f * (t * 70.0f - std::floor(t * 70.0f)) - 1.0f;
    s[i] = 0.18f * saw + 0.08f * std::sin(kTau * 140.0f * t);
  }
  return s;
}

void pull(void* self, Uint8* stream, int bytes) {
  static_cast<SoundMixer*>(self)->render(reinterpret_cast<float*>(stream),
                                         bytes / static_cast<int>(sizeof(float)));
}

}  // namespace

SoundMixer::SoundMixer() {
  clips_["click"] = tone(0.03f, 1800.0f, 120.0f, 0.5f);
  clips_["beep"] = tone(0.18f, 880.0f, 8.0f, 0.5f);
  clips_["coin"] = join(tone(0.08f, 988.0f, 6.0f, 0.45f), tone(0.25f, 1319.0f, 10.0f, 0.45f));
  clips_["explosion"] = noise(1.2f, 0.08f, 3.5f, 0.9f);
  clips_["engine"] = engine();
  clips_["water"] = noise(2.0f, 0.05f, 0.0f, 0.35f);
}

SoundMixer::~SoundMixer() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

const std::vector<float>& SoundMixer::clip(const std::string& name) const {
  auto it = clips_.find(name);
  return it != clips_.end() ? it->second : clips_.at("click");
}

bool SoundMixer::open(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, got{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = pull;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!device_) {
    why = std::string("no sound: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SoundMixer::lock() {
  if (device_) SDL_LockAudioDevice(device_);
}

void SoundMixer::unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void SoundMixer::update(World& world) {
  const AudioService* listener = world.services().audio;
  struct Live {
    const AudioSource* source;
    ObjectId owner;
    bool playing;
    float gain;
  };
  std::vector<Live> live;
  std::vector<Voice> started;
  world.forEachComponent([&](Component& c) {
    auto* s = dynamic_cast<AudioSource*>(&c);
    if (!s) return;
    const ObjectId owner = s->object().id();
    const float gain = listener ? listener->heard(s->volume) : s->volume;
    live.push_back({s, owner, s->isActiveAndEnabled() && s->isPlaying(), gain});
    Seen& seen = seen_[s];
    if (!(seen.owner == owner)) seen = {owner, 0};  // a new source at a reused address
    if (s->playCount() > seen.plays && s->isActiveAndEnabled()) {
      started.push_back({&clip(s->clip), 0, s->loop, gain, s, owner});
    }
    seen.plays = s->playCount();
  });
  // Forget sources whose objects are gone.
  for (auto it = seen_.begin(); it != seen_.end();)
    it = world.resolve(it->second.owner) ? std::next(it) : seen_.erase(it);

  lock();
  paused_ = listener && listener->paused;
  for (Voice& v : voices_) {
    auto l = std::find_if(live.begin(), live.end(), [&](const Live& x) {
      return x.source == v.source && x.owner == v.owner;
    });
    if (l != live.end()) v.gain = l->gain;
    // A loop sounds while its source plays; it ends with the source or its object.
    if (v.loop && (l == live.end() || !l->playing)) v.samples = nullptr;
  }
  for (Voice& v : started) {
    if (v.loop)  // a replayed loop restarts rather than doubling
      for (Voice& old : voices_)
        if (old.loop && old.source == v.source) old.samples = nullptr;
    voices_.push_back(v);
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.samples; });
  unlock();
}

void SoundMixer::render(float* out, int count) {
  std::fill(out, out + count, 0.0f);
  if (paused_) return;  // voices hold where they are
  for (Voice& v : voices_) {
    if (!v.samples || v.samples->empty()) continue;
    for (int i = 0; i < count; ++i) {
      if (v.at >= v.samples->size()) {
        if (!v.loop) {
          v.samples = nullptr;
          break;
        }
        v.at = 0;
      }
      out[i] += v.gain * (*v.samples)[v.at++];
    }
  }
  for (int i = 0; i < count; ++i) out[i] = std::tanh(out[i]);  // several voices never clip hard
}

}  // namespace platform
