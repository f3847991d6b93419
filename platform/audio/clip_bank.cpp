// SPDX-License-Identifier: MIT
// What each clip name sounds like. Levels stay at or below 0.5 so the mix has headroom.
#include "platform/audio/clip_bank.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/audio/engine_tone.h"
#include "platform/audio/music.h"
#include "platform/audio/synth.h"

namespace platform {

namespace {

using synth::kRate;
using synth::kTau;

std::vector<float> tone(float seconds, float hz, float decay, float level) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    s[i] = level * std::exp(-decay * t) * std::sin(kTau * hz * t);
  }
  return s;
}

// Noise low-passed at `cutoff` Hz, fading at `decay` per second.
std::vector<float> noise(float seconds, float cutoff, float decay, float level) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  synth::Noise n;
  synth::LowPass lp;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    s[i] = level * std::exp(-decay * t) * lp.run(n.next(), cutoff) * 3.0f;
  }
  return s;
}

std::vector<float> join(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A crack over everything, the roar of the fire, and a boom falling in pitch under it.
std::vector<float> explosion() {
  std::vector<float> s = noise(1.4f, 1200.0f, 3.5f, 0.5f);
  synth::Noise crack{0x6a09u};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    s[i] += 0.6f * crack.next() * std::exp(-t * 30.0f);
    s[i] +=
        0.5f * std::exp(-t * 4.0f) * std::sin(kTau * (45.0f * t + 2.5f * (1 - std::exp(-t * 8))));
  }
  // Overdriven, as a blast is: its peaks rounded off, it carries far more for its loudest
  // sample than clean noise would.
  for (float& v : s) v = std::tanh(3.0f * v);
  return s;
}

// The finish: the engine blipped to the limiter and settling.
std::vector<float> engineRev() {
  std::vector<float> s(static_cast<std::size_t>(1.6f * kRate));
  synth::EngineTone engine;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float up = std::min(1.0f, t / 0.35f);
    const float rpm = 1000.0f + 5800.0f * up * std::exp(-std::max(0.0f, t - 0.45f) * 2.5f);
    const float load = t < 0.45f ? 1.0f : 0.2f;
    s[i] = engine.run(rpm, load) * std::min(1.0f, (1.6f - t) / 0.5f);
  }
  return s;
}

// No click at either end of a one-shot.
void fadeEnds(std::vector<float>& s) {
  const std::size_t in = kRate / 400, out = kRate / 200;
  for (std::size_t i = 0; i < std::min(in, s.size()); ++i) s[i] *= static_cast<float>(i) / in;
  for (std::size_t i = 0; i < std::min(out, s.size()); ++i)
    s[s.size() - 1 - i] *= static_cast<float>(i) / out;
}

// Blends the end into the start, so a loop of noise has no seam.
void joinLoop(std::vector<float>& s) {
  const std::size_t n = std::min<std::size_t>(kRate / 20, s.size() / 2);
  for (std::size_t i = 0; i < n; ++i) {
    const float w = static_cast<float>(i) / n;
    s[i] = s[i] * w + s[s.size() - n + i] * (1.0f - w);
  }
  s.resize(s.size() - n);
}

// Every clip's loudest sample, so the mix's headroom holds whatever a recipe makes.
constexpr float kClipPeak = 0.5f;

void keepUnder(std::vector<float>& s, float peak) {
  float top = 0.0f;
  for (float v : s) top = std::max(top, std::abs(v));
  if (top > peak)
    for (float& v : s) v *= peak / top;
}

struct Recipe {
  const char* name;
  int priority;
  bool music;
  bool cue;
  bool loops;  // made to be looped (no end fades)
  std::function<std::vector<float>()> make;
  float gain = 1.0f;
  // Played as a stream: `make` then only prepares it and gives no samples.
  std::function<std::unique_ptr<ClipStream>()> stream = nullptr;
};

// A level's music keeps no samples; what it needs is made with the clips.
std::vector<float> prepared(int group) {
  music::prepareLevelTrack(group);
  return {};
}

const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> list = {
      {"click", 90, false, false, false, [] { return tone(0.03f, 1800.0f, 120.0f, 0.4f); }},
      // The one-shots are played up to stand out of a drive: a coin, a save point's beep and
      // a crash each rise a few dB over the engine and the music while they sound.
      {"beep", 80, false, true, false, [] { return tone(0.18f, 880.0f, 8.0f, 0.45f); }, 1.6f},
      {"coin", 60, false, false, false,
       [] { return join(tone(0.08f, 988.0f, 6.0f, 0.4f), tone(0.25f, 1319.0f, 10.0f, 0.4f)); },
       1.6f},
      {"explosion", 70, false, false, false, explosion, 2.8f},
      {"engine", 80, false, true, false, engineRev, 1.6f},
      {"water", 20, false, false, true,
       [] {
         auto s = noise(2.0f, 1500.0f, 0.0f, 0.3f);
         joinLoop(s);
         return s;
       }},
      // The menu's music plays alone: it stands at the loudness of a drive. The levels' sit
      // under the engine, the three at one loudness.
      {"music_menu", 100, true, false, true, music::menuLoop, 2.3f},
      {"music_level", 100, true, false, true, [] { return prepared(0); }, 1.45f,
       [] { return music::levelTrack(0); }},
      {"music_level_2", 100, true, false, true, [] { return prepared(1); }, 1.45f,
       [] { return music::levelTrack(1); }},
      {"music_level_3", 100, true, false, true, [] { return prepared(2); }, 1.45f,
       [] { return music::levelTrack(2); }},
  };
  return list;
}

}  // namespace

const std::vector<std::string>& clipNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Recipe& r : recipes()) n.emplace_back(r.name);
    return n;
  }();
  return names;
}

bool isClipName(std::string_view name) {
  const auto& n = clipNames();
  return std::find(n.begin(), n.end(), name) != n.end();
}

ClipBank::ClipBank() : entries_(std::make_unique<Entry[]>(recipes().size())) {}
ClipBank::~ClipBank() = default;

std::size_t ClipBank::indexOf(std::string_view name) const {
  const auto& list = recipes();
  std::size_t i = 0;
  while (i < list.size() && name != list[i].name) ++i;
  return i;
}

std::shared_ptr<const Clip> ClipBank::get(std::string_view name) {
  const std::size_t i = indexOf(name);
  if (i == recipes().size()) return nullptr;
  Entry& e = entries_[i];
  std::call_once(e.once, [&] {
    const Recipe& r = recipes()[i];
    auto clip = std::make_shared<Clip>();
    clip->samples = r.make();
    clip->stream = r.stream;
    if (!r.loops) fadeEnds(clip->samples);
    keepUnder(clip->samples, kClipPeak);
    clip->priority = r.priority;
    clip->music = r.music;
    clip->cue = r.cue;
    clip->gain = r.gain;
    e.clip = std::move(clip);
    e.made.store(true, std::memory_order_release);
  });
  return e.clip;
}

std::shared_ptr<const Clip> ClipBank::ifMade(std::string_view name) const {
  const std::size_t i = indexOf(name);
  if (i == recipes().size() || !entries_[i].made.load(std::memory_order_acquire)) return nullptr;
  return entries_[i].clip;
}

void ClipBank::warm() {
  for (const Recipe& r : recipes()) get(r.name);  // the list puts the long music last
}

}  // namespace platform
