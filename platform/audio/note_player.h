// SPDX-License-Identifier: MIT
// Plays notes at their time as the samples are asked for: the composer writes one bar of notes
// at a time, just before the bar is due, so a piece of any length costs only its sounding notes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::music {

class NotePlayer {
 public:
  // `writeBar(bar, player)` adds bar `bar`'s notes with add(): bars 0, 1, 2, ... in order, and
  // after a skip the bar it lands in again, so what it writes must depend on `bar` alone.
  NotePlayer(float bpm, std::function<void(std::int64_t, NotePlayer&)> writeBar);

  float beat() const { return beat_; }
  // A note of the bar being written: `voice(t)`, t in seconds from its start, called once a
  // sample in order for `seconds`, starting `atBeat` beats into the bar.
  void add(float atBeat, float seconds, std::function<float(float)> voice);

  // Adds the next `frames` samples into `out`.
  void render(float* out, int frames);
  // Moves on `frames` silently: the notes sounding are dropped, and those of the bar it lands
  // in that would have begun before it are left out.
  void skip(int frames);

 private:
  struct Note {
    std::int64_t start, length;
    std::function<float(float)> voice;
  };
  std::int64_t barStart(std::int64_t bar) const;
  void writeBarsUpTo(std::int64_t end);

  float beat_;
  double barSamples_;
  std::function<void(std::int64_t, NotePlayer&)> writeBar_;
  std::int64_t pos_ = 0;      // the next sample to render
  std::int64_t nextBar_ = 0;  // the first bar not written yet
  std::int64_t writing_ = 0;  // the start of the bar being written
  std::vector<Note> notes_;
};

}  // namespace platform::music
