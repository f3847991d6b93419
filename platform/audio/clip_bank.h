// SPDX-License-Identifier: MIT
// The game's clips, made from their names: no sound file is read. A scene may name only these
// (the loader refuses any other), and each is synthesised the first time it is asked for, or
// ahead of time by warm() on a background thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/clip_stream.h"

namespace platform {

struct Clip {
  std::vector<float> samples;  // mono at synth::kRate, peaks at or below 0.5
  // Set instead of samples for a clip too long to keep: each voice opens its own, endless.
  std::function<std::unique_ptr<ClipStream>()> stream;
  int priority = 50;   // when too many voices play, the lowest priority gives way
  bool music = false;  // never stolen; pushed down while a cue plays
  bool cue = false;    // a cue (countdown, finish) the music makes room for
  float gain = 1.0f;   // played at: evens out loudness the 0.5 peak cannot (music)
};

// Every clip name a scene may use, in a stable order.
const std::vector<std::string>& clipNames();
bool isClipName(std::string_view name);

class ClipBank {
 public:
  ClipBank();
  ~ClipBank();
  ClipBank(const ClipBank&) = delete;
  ClipBank& operator=(const ClipBank&) = delete;

  // nullptr for a name that is not a clip. Safe from any thread; the first call for a clip
  // makes it (a call meanwhile from another thread waits for that one).
  std::shared_ptr<const Clip> get(std::string_view name);
  // The clip if it has been made already, else nullptr; never makes it, never waits.
  std::shared_ptr<const Clip> ifMade(std::string_view name) const;
  // Makes every clip now, the short ones first.
  void warm();

 private:
  struct Entry {
    std::once_flag once;
    std::shared_ptr<const Clip> clip;
    std::atomic<bool> made{false};  // set once `clip` is written
  };
  std::size_t indexOf(std::string_view name) const;  // past the end for an unknown name
  std::unique_ptr<Entry[]> entries_;
};

}  // namespace platform
