// SPDX-License-Identifier: MIT
// The notes' clock: sample positions count from the piece's start in 64 bits, so hours of play
// never drift from the bars.
#include "platform/audio/note_player.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/synth.h"

namespace platform::music {

NotePlayer::NotePlayer(float bpm, std::function<void(std::int64_t, NotePlayer&)> writeBar)
    : beat_(60.0f / bpm),
      barSamples_(4.0 * 60.0 / static_cast<double>(bpm) * synth::kRate),
      writeBar_(std::move(writeBar)) {}

std::int64_t NotePlayer::barStart(std::int64_t bar) const {
  return static_cast<std::int64_t>(static_cast<double>(bar) * barSamples_);
}

void NotePlayer::add(float atBeat, float seconds, std::function<float(float)> voice) {
  const std::int64_t start =
      writing_ + static_cast<std::int64_t>(static_cast<double>(atBeat) * beat_ * synth::kRate);
  // After a skip, a note already under way would start late and out of time: it is left out.
  if (start < pos_) return;
  notes_.push_back({start, static_cast<std::int64_t>(seconds * synth::kRate), std::move(voice)});
}

void NotePlayer::writeBarsUpTo(std::int64_t end) {
  while (barStart(nextBar_) < end) {
    writing_ = barStart(nextBar_);
    writeBar_(nextBar_++, *this);
  }
}

void NotePlayer::render(float* out, int frames) {
  const std::int64_t end = pos_ + frames;
  writeBarsUpTo(end);
  for (Note& n : notes_) {
    const std::int64_t from = std::max(n.start, pos_), to = std::min(n.start + n.length, end);
    for (std::int64_t i = from; i < to; ++i)
      out[i - pos_] += n.voice(static_cast<float>(i - n.start) / synth::kRate);
  }
  std::erase_if(notes_, [&](const Note& n) { return n.start + n.length <= end; });
  pos_ = end;
}

void NotePlayer::skip(int frames) {
  pos_ += frames;
  notes_.clear();
  // The bar it lands in is written again (a bar's notes depend on its number alone), so the
  // notes still to come in it sound.
  nextBar_ = static_cast<std::int64_t>(static_cast<double>(pos_) / barSamples_);
  while (barStart(nextBar_ + 1) <= pos_) ++nextBar_;
  while (nextBar_ > 0 && barStart(nextBar_) > pos_) --nextBar_;
}

}  // namespace platform::music
