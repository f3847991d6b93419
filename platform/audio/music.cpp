// A tiny sequencer: notes are rendered one by one into a loop buffer, wrapping at its end.
#include "platform/audio/music.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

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
  void add(float atBeat, float seconds, const std::function<float(float)>& voice) {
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

float saw(float phase) { return 2.0f * (phase - std::floor(phase)) - 1.0f; }

// Three detuned saws, slowly in and out, darkened: the bed under everything.
void pad(Loop& l, float atBeat, float beats, int midi, float level) {
  const float len = beats * l.beat();
  auto lp = std::make_shared<synth::LowPass>();
  l.add(atBeat, len + 0.6f, [=](float t) {
    const float f = hz(midi);
    const float s = saw(f * t) + saw(f * 1.004f * t + 0.3f) + saw(f * 0.996f * t + 0.6f);
    const float env = std::min(1.0f, t / 0.35f) * (t < len ? 1.0f : std::exp(-(t - len) * 6.0f));
    return level * env * lp->run(s / 3.0f, 900.0f);
  });
}

// A plucked note: bright at the start, quickly mellow.
void pluck(Loop& l, float atBeat, int midi, float level, float decay) {
  auto lp = std::make_shared<synth::LowPass>();
  l.add(atBeat, 6.0f / decay, [=](float t) {
    const float f = hz(midi);
    const float tri = 2.0f * std::abs(saw(f * t)) - 1.0f;
    const float env = std::min(1.0f, t * 300.0f) * std::exp(-t * decay);
    return level * env * lp->run(tri + 0.3f * saw(f * t), 600.0f + 5000.0f * std::exp(-t * 12.0f));
  });
}

void bass(Loop& l, float atBeat, float beats, int midi, float level) {
  const float len = beats * l.beat();
  auto lp = std::make_shared<synth::LowPass>();
  l.add(atBeat, len + 0.05f, [=](float t) {
    const float f = hz(midi);
    const float env = std::min(1.0f, t * 200.0f) * std::exp(-t * 2.5f) *
                      (t < len ? 1.0f : std::exp(-(t - len) * 60.0f));
    return level * env * lp->run(0.6f * std::sin(kTau * f * t) + 0.5f * saw(f * t), 500.0f);
  });
}

void kick(Loop& l, float atBeat, float level) {
  l.add(atBeat, 0.35f, [=](float t) {
    // The pitch falls from 125 Hz to 45 Hz; this is its integral.
    const float phase = 45.0f * t + 80.0f * (1.0f - std::exp(-t * 30.0f)) / 30.0f;
    return level * std::min(1.0f, t * 800.0f) * std::exp(-t * 9.0f) * std::sin(kTau * phase);
  });
}

void snare(Loop& l, float atBeat, float level) {
  auto noise = std::make_shared<synth::Noise>();
  auto bp = std::make_shared<synth::BandPass>();
  l.add(atBeat, 0.25f, [=](float t) {
    const float body = 0.4f * std::sin(kTau * 185.0f * t) * std::exp(-t * 30.0f);
    const float hiss = bp->run(noise->next(), 3000.0f, 0.8f) * std::exp(-t * 16.0f);
    return level * std::min(1.0f, t * 800.0f) * (body + hiss);
  });
}

void hat(Loop& l, float atBeat, float level) {
  auto noise = std::make_shared<synth::Noise>();
  auto lp = std::make_shared<synth::LowPass>();
  l.add(atBeat, 0.08f, [=](float t) {
    const float white = noise->next();
    return level * std::exp(-t * 60.0f) * (white - lp->run(white, 6000.0f));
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
    for (int n : {0, thirds[bar], 7}) pad(l, b, 4.0f, r + n, 0.10f);
    bass(l, b, 1.5f, r - 12, 0.35f);
    bass(l, b + 2.0f, 1.5f, r - 12, 0.3f);
    const int arp[8] = {0, 7, 12, thirds[bar] + 12, 19, thirds[bar] + 12, 12, 7};
    for (int i = 0; i < 8; ++i) pluck(l, b + i * 0.5f, r + 12 + arp[i], 0.12f, 5.0f);
    kick(l, b, 0.35f);
    kick(l, b + 2.0f, 0.25f);
    for (int i = 0; i < 4; ++i) hat(l, b + i + 0.5f, 0.05f);
  }
  return l.finish(0.45f);
}

std::vector<float> levelLoop() {
  Loop l(132.0f, 8);
  // E minor, driving: Em Em C D Em Em C B.
  const int roots[8] = {52, 52, 48, 50, 52, 52, 48, 47};
  const int thirds[8] = {3, 3, 4, 4, 3, 3, 4, 4};
  for (int bar = 0; bar < 8; ++bar) {
    const float b = bar * 4.0f;
    const int r = roots[bar];
    for (int n : {0, thirds[bar], 7}) pad(l, b, 4.0f, r + n, 0.06f);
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
  return l.finish(0.45f);
}

}  // namespace platform::music
