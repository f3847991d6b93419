// SPDX-License-Identifier: MIT
// What the game asks of the device: screen sleep, the pointer cursor, the back key, the
// browser, quitting and whether the network is reachable.
//
// Headless runs keep all of it as plain state that tests and scenarios set and read; the
// window backend mirrors the cursor and screen settings onto the real window.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input_state.h"

namespace platform {

class AppServices {
 public:
  // Seconds of inactivity before the screen dims; a negative value means never.
  int screenSleepTimeout = -2;
  static constexpr int kNeverSleep = -1;

  bool cursorVisible = true;
  bool cursorLocked = false;

  // Held this frame (Escape on a keyboard, a pad's back button, the phone's back). The key itself
  // lives in the run's input state, with every other key; this only reads it there.
  bool backKeyHeld() const { return input && input->held(Key::Back); }
  const InputState* input = nullptr;

  // Opens an http or https address in the system browser, by argument vector (never a shell).
  // Returns false and opens nothing for any other address. Headless runs record it instead.
  // The opener is started and left to run: a thread of its own waits for it to end, so a slow
  // opener never holds up the frame. True once it has started.
  bool openUrl(const std::string& address);
  const std::vector<std::string>& openedUrls() const { return opened_; }
  // Whether openUrl starts a real browser (window runs) or only records (headless, tests).
  bool launchBrowser = false;
  // The program that opens an address, looked up on PATH; tests put a stand-in here.
  std::string opener = "xdg-open";
  // Openers started and not yet ended.
  int openersRunning() const { return running_->load(); }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  bool networkReachable = true;

 private:
  bool quitRequested_ = false;
  std::vector<std::string> opened_;
  // Shared with the waiting threads, which may outlive this object at the end of a run.
  std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};

// True for http:// and https:// addresses with a host and no control characters or spaces.
bool isWebAddress(const std::string& address);

}  // namespace platform
