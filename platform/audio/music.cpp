// SPDX-License-Identifier: MIT
// The instruments, played either into a loop buffer that wraps at its end (the menu) or by a
// note player as they are due (the levels: a minute and more of sections, composed a bar at a
// time as it plays, so nothing of it is kept but the notes sounding).
#include "platform/audio/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/audio/note_player.h"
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

// Tables on a ladder of harmonic counts, a sixth of an octave apart, shared by every thread
// (clips are made on one, the levels' music plays on the sound card's), each made once when
// first wanted. A note takes the richest table whose top harmonic still lies under the
// Nyquist frequency.
const Table& tableFor(float hz, bool odd) {
  constexpr int kRungs = 64;
  struct Rung {
    std::once_flag made;
    Table table;
  };
  static Rung saws[kRungs], triangles[kRungs];
  const float most = std::max(1.0f, 0.45f * kRate / std::max(hz, 1.0f));
  const int rung = std::clamp(static_cast<int>(std::log2(most) * 6.0f), 0, kRungs - 1);
  Rung& r = (odd ? triangles : saws)[rung];
  std::call_once(r.made, [&] {
    r.table = makeTable(static_cast<int>(std::exp2(static_cast<float>(rung) / 6.0f)), odd);
  });
  return r.table;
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
void pad(auto& l, float atBeat, float beats, int root, int third, float level) {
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
void pluck(auto& l, float atBeat, int midi, float level, float decay) {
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

void bass(auto& l, float atBeat, float beats, int midi, float level) {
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

void kick(auto& l, float atBeat, float level) {
  l.add(atBeat, 0.35f, [=, drop = Decay(30.0f), fade = Decay(9.0f)](float t) mutable {
    // The pitch falls from 125 Hz to 45 Hz; this is its integral.
    const float phase = 45.0f * t + 80.0f * (1.0f - drop.next()) / 30.0f;
    return level * std::min(1.0f, t * 800.0f) * fade.next() * std::sin(kTau * phase);
  });
}

void snare(auto& l, float atBeat, float level) {
  l.add(atBeat, 0.25f,
        [=, noise = synth::Noise{}, bp = synth::BandPass{}, body = Decay(30.0f),
         hissing = Decay(16.0f)](float t) mutable {
          const float tone = 0.4f * std::sin(kTau * 185.0f * t) * body.next();
          const float hiss = bp.run(noise.next(), 3000.0f, 0.8f) * hissing.next();
          return level * std::min(1.0f, t * 800.0f) * (tone + hiss);
        });
}

void hat(auto& l, float atBeat, float level) {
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

namespace {

// A level's piece: its tempo, two chord progressions of eight bars (A and B), and how its
// drums and bass play.
struct Style {
  float bpm;
  int rootsA[8], thirdsA[8], rootsB[8], thirdsB[8];
  int groove;    // 0 four to the floor, 1 half time, 2 busy
  int bassDrop;  // semitones under the chord the bass plays
  int padDrop;   // and the pad
  std::uint32_t seed;
};

const Style kStyles[3] = {
    // E minor, driving. A: Em Em C D Em Em C B; B: C D Em G C D B B.
    {132.0f,
     {52, 52, 48, 50, 52, 52, 48, 47},
     {3, 3, 4, 4, 3, 3, 4, 4},
     {48, 50, 52, 55, 48, 50, 47, 47},
     {4, 4, 3, 4, 4, 4, 4, 4},
     0,
     12,
     0,
     0x9e37u},
    // D minor, half time. A: Dm Bb F C Dm Bb Gm A; B: Gm Bb F A Gm Bb C A.
    {112.0f,
     {50, 46, 53, 48, 50, 46, 55, 45},
     {3, 4, 4, 4, 3, 4, 3, 4},
     {55, 46, 53, 45, 55, 46, 48, 45},
     {3, 4, 4, 4, 3, 4, 4, 4},
     1,
     12,
     0,
     0x85ebu},
    // A minor, fast and busy. A: Am F G Em Am F E E; B: F G Am Am F G E E.
    {148.0f,
     {57, 53, 55, 52, 57, 53, 52, 52},
     {3, 4, 4, 3, 3, 4, 4, 4},
     {53, 55, 57, 57, 53, 55, 52, 52},
     {4, 4, 3, 3, 4, 4, 4, 4},
     2,
     24,
     12,
     0xc2b2u},
};

// The sections in bars: an intro heard once, then A, B, a bridge, A and B lifted, and a
// build back into A. At the slowest tempo of the three, the part that repeats lasts well
// over a minute.
enum class Part { Intro, A, B, Bridge, LiftA, LiftB, Build };
struct Section {
  Part part;
  int bars;
};
constexpr Section kSections[] = {{Part::Intro, 4},  {Part::A, 8},     {Part::B, 8},
                                 {Part::Bridge, 4}, {Part::LiftA, 8}, {Part::LiftB, 8},
                                 {Part::Build, 4}};
constexpr int kIntroBars = 4;
constexpr int kPieceBars = 44;

std::uint32_t mix(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return h;
}

// A line of eighths over one chord, different for every bar of the piece: chord tones and the
// notes of the minor pentatonic above the root, moving mostly by small steps.
void melody(auto& p, const Style& s, int bar, int root, int third, float level, int octave) {
  static constexpr int kSteps[] = {0, 3, 5, 7, 10, 12, 15, 17};
  std::uint32_t h = mix(s.seed, static_cast<std::uint32_t>(bar));
  int at = static_cast<int>(h % 4u);
  for (int i = 0; i < 8; ++i) {
    h = mix(h, static_cast<std::uint32_t>(i));
    if (i > 0 && h % 4u == 0u) continue;  // a rest
    at = std::clamp(at + static_cast<int>((h >> 4) % 5u) - 2, 0, 7);
    int note = kSteps[at];
    if (i == 0 || i == 4) note = (h >> 8) % 2u ? third : 7;  // strong beats on the chord
    pluck(p, i * 0.5f, root + octave + note, level, 7.0f);
  }
}

void drums(auto& p, int groove, bool lifted, bool fill) {
  if (groove == 1) {
    kick(p, 0.0f, 0.45f);
    kick(p, 1.5f, 0.3f);
    kick(p, 2.75f, 0.3f);
    snare(p, 2.0f, 0.32f);
    for (int i = 0; i < 8; ++i) hat(p, i * 0.5f, i % 2 ? 0.04f : 0.06f);
    if (lifted)
      for (int i = 0; i < 4; ++i) hat(p, i + 0.25f, 0.03f);
  } else {
    for (int i = 0; i < 4; ++i) kick(p, static_cast<float>(i), 0.45f);
    snare(p, 1.0f, 0.3f);
    snare(p, 3.0f, 0.3f);
    if (groove == 2) {
      snare(p, 3.75f, 0.15f);
      for (int i = 0; i < 16; ++i) hat(p, i * 0.25f, i % 4 == 2 ? 0.07f : 0.035f);
    } else {
      for (int i = 0; i < 8; ++i) hat(p, i * 0.5f + 0.25f, 0.06f);
      if (lifted)
        for (int i = 0; i < 4; ++i) hat(p, static_cast<float>(i), 0.03f);
    }
  }
  if (fill)
    for (int i = 0; i < 4; ++i) snare(p, 3.0f + i * 0.25f, 0.1f + 0.04f * i);
}

// The bass keeps the groove's rhythm but picks its notes afresh each bar: octaves, fifths or a
// walk through the chord, so two bars on one chord still differ.
void bassLine(auto& p, const Style& s, int bar, int root, int third, bool lifted) {
  const int r = root - s.bassDrop;
  const std::uint32_t h = mix(s.seed ^ 0x5bd1u, static_cast<std::uint32_t>(bar));
  const int figures[4][8] = {{0, 12, 0, 12, 0, 12, 0, 12},
                             {0, 0, 7, 0, 0, 7, 12, 7},
                             {0, 12, third, 7, 0, 12, 7, third},
                             {0, 7, 12, 7, 10, 7, 5, 7}};
  const int* f = figures[(h >> 3) % 4u];
  if (s.groove == 1) {
    bass(p, 0.0f, 1.2f, r + f[0], 0.32f);
    bass(p, 1.5f, 0.4f, r + f[1 + h % 3u], 0.25f);
    bass(p, 2.5f, 1.2f, r + f[4 + (h >> 6) % 4u] - (lifted ? 0 : 12) * ((h >> 9) % 2u), 0.28f);
  } else {
    for (int i = 0; i < 8; ++i) {
      if (i % 2 && (h >> (12 + i)) % 5u == 0u) continue;  // now and then an offbeat left out
      bass(p, i * 0.5f, 0.4f, r + f[i] + (lifted && i == 7 ? 7 : 0), 0.3f);
    }
  }
}

void writeBar(auto& p, const Style& s, std::int64_t barNo) {
  // After the intro, the rest of the piece comes round again and again.
  const int bar = static_cast<int>(
      barNo < kPieceBars ? barNo : kIntroBars + (barNo - kIntroBars) % (kPieceBars - kIntroBars));
  int first = 0;
  const Section* sec = kSections;
  while (bar >= first + sec->bars) first += (sec++)->bars;
  const int in = bar - first;
  const bool useB = sec->part == Part::B || sec->part == Part::LiftB;
  const int chord = sec->part == Part::Bridge || sec->part == Part::Build ? 4 + in : in;
  const int root = (useB ? s.rootsB : s.rootsA)[chord];
  const int third = (useB ? s.thirdsB : s.thirdsA)[chord];
  const float padLevel = s.groove == 2 ? 0.05f : s.groove == 1 ? 0.07f : 0.06f;
  switch (sec->part) {
    case Part::Intro:
      pad(p, 0.0f, 4.0f, root - s.padDrop, third, padLevel * 1.4f);
      bass(p, 0.0f, 3.5f, root - s.bassDrop, 0.3f);
      for (int i = 0; i < 4; ++i) hat(p, i + 0.5f, 0.04f + 0.01f * in);
      if (in == 3) drums(p, s.groove, false, true);
      break;
    case Part::A:
    case Part::LiftA:
    case Part::B:
    case Part::LiftB: {
      const bool lifted = sec->part == Part::LiftA || sec->part == Part::LiftB;
      pad(p, 0.0f, 4.0f, root - s.padDrop, third, padLevel);
      bassLine(p, s, bar, root, third, lifted);
      drums(p, s.groove, lifted, in == 7);
      melody(p, s, bar, root, third, lifted ? 0.09f : 0.12f, lifted ? 24 : 12);
      if (lifted) melody(p, s, bar + 1000, root, third, 0.05f, 12);
      break;
    }
    case Part::Bridge:
      // The drums step out; the chords ring and an arpeggio climbs through them.
      pad(p, 0.0f, 4.0f, root - s.padDrop, third, padLevel * 1.5f);
      bass(p, 0.0f, 3.8f, root - s.bassDrop, 0.3f);
      kick(p, 0.0f, 0.4f);
      for (int i = 0; i < 8; ++i) {
        const int arp[8] = {0, 7, 12, third + 12, 19, third + 12, 12 + 12 * (in % 2), 7};
        pluck(p, i * 0.5f, root + 12 + arp[i], 0.09f, 5.0f);
      }
      break;
    case Part::Build:
      pad(p, 0.0f, 4.0f, root - s.padDrop, third, padLevel);
      for (int i = 0; i < 4 * (in + 1); ++i) kick(p, i * 4.0f / (4 * (in + 1)), 0.25f + 0.05f * in);
      bassLine(p, s, bar, root, third, false);
      melody(p, s, bar, root, third, 0.08f, 12);
      if (in == 3) drums(p, s.groove, true, true);
      break;
  }
}

// Takes notes and plays none: for writing a piece's bars only to meet its notes.
struct Nowhere {
  float beat_;
  float beat() const { return beat_; }
  void add(float, float, auto&&) {}
};

// Rounds off the rare peaks where hits pile up (a fill over the kick and a melody note), so
// the piece can sit at the loudness of the rest of the music and still keep a clip's peak:
// untouched up to the knee, then bending smoothly towards 0.5.
float keepPeak(float x) {
  constexpr float kKnee = 0.35f, kRoom = 0.5f - kKnee;
  const float a = std::abs(x);
  if (a <= kKnee) return x;
  return std::copysign(kKnee + kRoom * std::tanh((a - kKnee) / kRoom), x);
}

// The notes of the three pieces come out at different loudness; `scale` evens them out.
class LevelTrack : public ClipStream {
 public:
  LevelTrack(const Style& s, float scale)
      : player_(s.bpm, [&s](std::int64_t bar, NotePlayer& p) { writeBar(p, s, bar); }),
        scale_(scale) {}
  void render(float* out, int frames) override {
    for (int done = 0; done < frames; done += kChunk) {
      const int n = std::min(kChunk, frames - done);
      std::fill(buf_, buf_ + n, 0.0f);
      player_.render(buf_, n);
      for (int i = 0; i < n; ++i) out[done + i] += keepPeak(scale_ * buf_[i]);
    }
  }
  void skip(int frames) override { player_.skip(frames); }

 private:
  static constexpr int kChunk = 256;
  NotePlayer player_;
  float scale_;
  float buf_[kChunk];
};

}  // namespace

void prepareLevelTrack(int group) {
  // Notes find their oscillators as they are written, so writing every bar once, into
  // nothing, makes every table the piece will use.
  const Style& s = kStyles[std::clamp(group, 0, 2)];
  Nowhere nowhere{60.0f / s.bpm};
  for (int bar = 0; bar < kPieceBars; ++bar) writeBar(nowhere, s, bar);
}

float levelTrackBpm(int group) { return kStyles[std::clamp(group, 0, 2)].bpm; }

std::unique_ptr<ClipStream> levelTrack(int group) {
  static constexpr float kScale[3] = {0.646f, 0.869f, 0.633f};
  const int g = std::clamp(group, 0, 2);
  return std::make_unique<LevelTrack>(kStyles[g], kScale[g]);
}

}  // namespace platform::music
