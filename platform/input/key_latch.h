// SPDX-License-Identifier: MIT
// Presses that happen between two frames' reads still count: a key that went down since the
// last read reads as held for one frame even when it is already up again, so a tap shorter than
// a frame acts once (and is let go at the next read) instead of being lost.
#pragma once

#include <set>

namespace platform {

class KeyLatch {
 public:
  // A device event: the key or button with this code went down.
  void wentDown(int code) { downs_.insert(code); }
  // Whether the code counts as held this frame, given whether it is held now.
  bool held(int code, bool heldNow) const { return heldNow || downs_.count(code) != 0; }
  // After a read: the taps have been seen.
  void clear() { downs_.clear(); }

 private:
  std::set<int> downs_;
};

}  // namespace platform
