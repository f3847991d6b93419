// SPDX-License-Identifier: MIT
// A tiny sequencer: notes are rendered one by one into a loop buffer, wrapping at its end.
#include "platform/audio/music.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/synth.h"

namespace platform::music {

namespace {

using synth::kRate;
using synth::kTau;

float hz(int midi) { return 440.0f * std::pow(2.0f, (static_cast<float>(midi) - 69.0f) / 12.0f); }

class Loop {
 public:
  Loop(float bpm, int bars)
      : beat_(60.0f / bpm), buf_(static_cast<std::size_t>(bars * 4 * beat_ * kRate)) {}
  float beat() const { return beat_; }

  // Renders `voice(t)` for `seconds` from `atBeat`; what runs past the end starts the loop.
  template <class Voice>
  void add(float atBeat, float seconds, Voice voice) {
    const std::size_t n = static_cast<std::size_t>(seconds * kRate);
    const std::size_t start = static_cast<std::size_t>(atBeat * beat_ * kRate);
    for (std::size_t i = 0; i < n; ++i)
      buf_[(start + i) % buf_.size()] += voice(static_cast<float>(i) / kRate);
  }
  std::vector<float> finish(float peak) {
    float top = 0.0f;
    for (float v : buf_) top = std::max(top, std::abs(v));
    if (top > 0.0f)
      for (float& v : buf_) v *= peak / top;
    return std::move(buf_);
  }

 private:
  float beat_;
  std::vector<float> buf_;
};

// One cycle of a waveform with every harmonic up to `harmonics`, sampled finely enough that
// reading between its points adds nothing audible.
constexpr int kTable = 4096;
using Table = std::vector<float>;

Table makeTable(int harmonics, bool odd) {
  Table t(kTable + 1);
  for (int i = 0; i <= kTable; ++i) {
    // sin(k w) for k = 1, 2, ... by sin((k+1)w) = 2 cos(w) sin(kw) - sin((k-1)w).
    const double w = 6.283185307179586 * i / kTable, c2 = 2.0 * std::cos(w);
    double before = 0.0, now = std::sin(w), v = 0.0;
    for (int k = 1; k <= harmonics; ++k) {
      if (!odd)
        v -= 2.0 / (3.141592653589793 * k) * now;
      else if (k % 2)
        v += ((k / 2) % 2 ? -1.0 : 1.0) * 8.0 / (9.869604401089358 * k * k) * now;
      const double next = c2 * now - before;
      before = now;
      now = next;
    }
    t[static_cast<std::size_t>(i)] = static_cast<float>(v);
  }
  return t;
}

// Tables on a ladder of harmonic counts, a sixth of an octave apart, one set per thread
// (clips may be made on two threads at once). A note takes the richest table whose top
// harmonic still lies under the Nyquist frequency.
const Table& tableFor(float hz, bool odd) {
  constexpr int kRungs = 64;
  thread_local std::vector<Table> saws(kRungs), triangles(kRungs);
  const float most = std::max(1.0f, 0.45f * kRate / std::max(hz, 1.0f));
  const int rung = std::clamp(static_cast<int>(std::log2(most) * 6.0f), 0, kRungs - 1);
  Table& t = (odd ? triangles : saws)[static_cast<std::size_t>(rung)];
  if (t.empty()) t = makeTable(static_cast<int>(std::exp2(static_cast<float>(rung) / 6.0f)), odd);
  return t;
}

// One note's oscillator: its table found once, when the note starts.
struct Osc {
  const Table* table;
  Osc(float hz, bool odd) : table(&tableFor(hz, odd)) {}
  float at(float phase) const {
    const float x = (phase - std::floor(phase)) * kTable;
    const auto i = std::min(static_cast<std::size_t>(x), static_cast<std::size_t>(kTable - 1));
    const float f = x - static_cast<float>(i);
    return (*table)[i] + f * ((*table)[i + 1] - (*table)[i]);
  }
};

}  // namespace

float saw(float hz, float phase) { return Osc(hz, false).at(phase); }
float triangle(float hz, float phase) { return Osc(hz, true).at(phase); }

namespace {

// exp(-rate t), one sample at a time, by multiplication.
struct Decay {
  explicit Decay(float rate) : step(std::exp(-rate / kRate)) {}
  float next() { return (v *= step) / step; }
  float v = 1.0f, step;
};

// A chord of three detuned saws a note, slowly in and out, darkened: the bed under everything.
void pad(Loop& l, float atBeat, float beats, int root, int third, float level) {
  const float len = beats * l.beat();
  const float f[3] = {hz(root), hz(root + third), hz(root + 7)};
  const std::array<Osc, 9> o = {
      Osc(f[0], false), Osc(f[0] * 1.004f, false), Osc(f[0] * 0.996f, false),
      Osc(f[1], false), Osc(f[1] * 1.004f, false), Osc(f[1] * 0.996f, false),
      Osc(f[2], false), Osc(f[2] * 1.004f, false), Osc(f[2] * 0.996f, false)};
  l.add(atBeat, len + 0.6f, [=, lp = synth::LowPass{}, tail = Decay(6.0f)](float t) mutable {
    float s = 0.0f;
    for (int k = 0; k < 3; ++k)
      s += o[3 * k].at(f[k] * t) + o[3 * k + 1].at(f[k] * 1.004f * t + 0.3f) +
           o[3 * k + 2].at(f[k] * 0.996f * t + 0.6f);
    const float env = std::min(1.0f, t / 0.35f) * (t < len ? 1.0f : tail.next());
    return level * env * lp.run(s / 3.0f, 900.0f);
  });
}

// A plucked note: bright at the start, quickly mellow.
void pluck(Loop& l, float atBeat, int midi, float level, float decay) {
  const float f = hz(midi);
  const Osc tri(f, true), ramp(f, false);
  l.add(atBeat, 6.0f / decay,
        [=, lp = synth::LowPass{}, fade = Decay(decay), shine = Decay(12.0f), cutoff = 0.0f,
         i = 0](float t) mutable {
          if (i++ % 64 == 0) cutoff = 600.0f + 5000.0f * shine.v;  // the filter closes
          shine.next();
          const float env = std::min(1.0f, t * 300.0f) * fade.next();
          return level * env * lp.run(tri.at(f * t) + 0.3f * ramp.at(f * t), cutoff);
        });
}

void bass(Loop& l, float atBeat, float beats, int midi, float level) {
  const float len = beats * l.beat();
  const float f = hz(midi);
  const Osc ramp(f, false);
  l.add(
      atBeat, len + 0.05f,
      [=, lp = synth::LowPass{}, fade = Decay(2.5f), tail = Decay(60.0f)](float t) mutable {
        const float env = std::min(1.0f, t * 200.0f) * fade.next() * (t < len ? 1.0f : tail.next());
        return level * env * lp.run(0.6f * std::sin(kTau * f * t) + 0.5f * ramp.at(f * t), 500.0f);
      });
}

void kick(Loop& l, float atBeat, float level) {
  l.add(atBeat, 0.35f, [=, drop = Decay(30.0f), fade = Decay(9.0f)](float t) mutable {
    // The pitch falls from 125 Hz to 45 Hz; this is its integral.
    const float phase = 45.0f * t + 80.0f * (1.0f - drop.next()) / 30.0f;
    return level * std::min(1.0f, t * 800.0f) * fade.next() * std::sin(kTau * phase);
  });
}

void snare(Loop& l, float atBeat, float level) {
  l.add(atBeat, 0.25f,
        [=, noise = synth::Noise{}, bp = synth::BandPass{}, body = Decay(30.0f),
         hissing = Decay(16.0f)](float t) mutable {
          const float tone = 0.4f * std::sin(kTau * 185.0f * t) * body.next();
          const float hiss = bp.run(noise.next(), 3000.0f, 0.8f) * hissing.next();
          return level * std::min(1.0f, t * 800.0f) * (tone + hiss);
        });
}

void hat(Loop& l, float atBeat, float level) {
  l.add(atBeat, 0.08f,
        [=, noise = synth::Noise{}, lp = synth::LowPass{}, fade = Decay(60.0f)](float) mutable {
          const float white = noise.next();
          return level * fade.next() * (white - lp.run(white, 6000.0f));
        });
}

}  // namespace

std::vector<float> menuLoop() {
  Loop l(96.0f, 8);
  // A minor, one chord a bar: Am F C G Am F G E.
  const int roots[8] = {57, 53, 48, 55, 57, 53, 55, 52};
  const int thirds[8] = {3, 4, 4, 4, 3, 4, 4, 4};
  for (int bar = 0; bar < 8; ++bar) {
    const float b = bar * 4.0f;
    const int r = roots[bar];
    pad(l, b, 4.0f, r, thirds[bar], 0.10f);
    bass(l, b, 1.5f, r - 12, 0.35f);
    bass(l, b + 2.0f, 1.5f, r - 12, 0.3f);
    const int arp[8] = {0, 7, 12, thirds[bar] + 12, 19, thirds[bar] + 12, 12, 7};
    for (int i = 0; i < 8; ++i) pluck(l, b + i * 0.5f, r + 12 + arp[i], 0.12f, 5.0f);
    kick(l, b, 0.35f);
    kick(l, b + 2.0f, 0.25f);
    for (int i = 0; i < 4; ++i) hat(l, b + i + 0.5f, 0.05f);
  }
  return l.finish(0.5f);
}

std::vector<float> levelLoop() {
  Loop l(132.0f, 8);
  // E minor, driving: Em Em C D Em Em C B.
  const int roots[8] = {52, 52, 48, 50, 52, 52, 48, 47};
  const int thirds[8] = {3, 3, 4, 4, 3, 3, 4, 4};
  for (int bar = 0; bar < 8; ++bar) {
    const float b = bar * 4.0f;
    const int r = roots[bar];
    pad(l, b, 4.0f, r, thirds[bar], 0.06f);
    for (int i = 0; i < 8; ++i) bass(l, b + i * 0.5f, 0.4f, r - 12 + (i % 2 ? 12 : 0), 0.3f);
    for (int i = 0; i < 4; ++i) kick(l, b + i, 0.45f);
    snare(l, b + 1.0f, 0.3f);
    snare(l, b + 3.0f, 0.3f);
    for (int i = 0; i < 8; ++i) hat(l, b + i * 0.5f + 0.25f, 0.06f);
    // A short riff over every other bar.
    if (bar % 2 == 0) {
      const int riff[6] = {12, 15, 19, 17, 15, 12};
      for (int i = 0; i < 6; ++i)
        pluck(l, b + i * 0.5f, r + riff[i] + (thirds[bar] == 4 && i % 3 == 1 ? 1 : 0), 0.1f, 7.0f);
    }
  }
  return l.finish(0.5f);
}

// The middle levels: D minor, a half-time groove with a rising pluck line. Dm Bb F C Dm Bb Gm A.
std::vector<float> levelLoop2() {
  Loop l(112.0f, 8);
  const int roots[8] = {50, 46, 53, 48, 50, 46, 55, 45};
  const int thirds[8] = {3, 4, 4, 4, 3, 4, 3, 4};
  for (int bar = 0; bar < 8; ++bar) {
    const float b = bar * 4.0f;
    const int r = roots[bar];
    pad(l, b, 4.0f, r, thirds[bar], 0.07f);
    bass(l, b, 1.2f, r - 12, 0.32f);
    bass(l, b + 1.5f, 0.4f, r - 12, 0.25f);
    bass(l, b + 2.5f, 1.2f, r - 5, 0.28f);
    kick(l, b, 0.45f);
    kick(l, b + 1.5f, 0.3f);
    kick(l, b + 2.75f, 0.3f);
    snare(l, b + 2.0f, 0.32f);
    for (int i = 0; i < 8; ++i) hat(l, b + i * 0.5f, i % 2 ? 0.04f : 0.06f);
    const int line[4] = {0, 7, 12, thirds[bar] + 12};
    for (int i = 0; i < 4; ++i) pluck(l, b + i + 0.5f, r + 12 + line[i], 0.09f, 6.0f);
  }
  return l.finish(0.5f);
}

// The last levels: A minor, faster and busier, sixteenth hats and an octave bass.
// Am F G Em Am F E E.
std::vector<float> levelLoop3() {
  Loop l(148.0f, 8);
  const int roots[8] = {57, 53, 55, 52, 57, 53, 52, 52};
  const int thirds[8] = {3, 4, 4, 3, 3, 4, 4, 4};
  for (int bar = 0; bar < 8; ++bar) {
    const float b = bar * 4.0f;
    const int r = roots[bar];
    pad(l, b, 4.0f, r - 12, thirds[bar], 0.05f);
    for (int i = 0; i < 8; ++i) bass(l, b + i * 0.5f, 0.35f, r - 24 + (i % 2 ? 12 : 0), 0.3f);
    for (int i = 0; i < 4; ++i) kick(l, b + i, 0.45f);
    snare(l, b + 1.0f, 0.3f);
    snare(l, b + 3.0f, 0.3f);
    snare(l, b + 3.75f, 0.15f);
    for (int i = 0; i < 16; ++i) hat(l, b + i * 0.25f, i % 4 == 2 ? 0.07f : 0.035f);
    const int riff[8] = {12, 12, 15, 12, 17, 15, 12, 10};
    if (bar % 4 != 3)
      for (int i = 0; i < 8; ++i) pluck(l, b + i * 0.5f, r + riff[i], 0.08f, 8.0f);
  }
  return l.finish(0.5f);
}

}  // namespace platform::music
