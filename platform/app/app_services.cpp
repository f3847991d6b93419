// SPDX-License-Identifier: MIT
// The browser is started with posix_spawnp and an argument vector, so an address can never be
// read as shell syntax, and reaped by a detached thread, so the frame never waits for it. In
// the browser build the page opens it in a new tab instead: there are no processes there.
#include "platform/app/app_services.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;
#endif

#include <cctype>
#include <cerrno>
#include <thread>

#ifdef __EMSCRIPTEN__
// The address was checked by the caller; it reaches window.open as a string, never as script.
// clang-format off
EM_JS(void, openInNewTab, (const char* address), {
  if (typeof window !== 'undefined') window.open(UTF8ToString(address), '_blank', 'noopener');
});
// clang-format on
#endif

namespace platform {

bool isWebAddress(const std::string& a) {
  std::size_t schemeEnd;
  if (a.rfind("https://", 0) == 0)
    schemeEnd = 8;
  else if (a.rfind("http://", 0) == 0)
    schemeEnd = 7;
  else
    return false;
  if (a.size() == schemeEnd || a[schemeEnd] == '/') return false;  // no host
  for (unsigned char ch : a)
    if (std::iscntrl(ch) || ch == ' ') return false;
  return true;
}

bool AppServices::openUrl(const std::string& address) {
  if (!isWebAddress(address)) return false;
  opened_.push_back(address);
  if (!launchBrowser) return true;
#ifdef __EMSCRIPTEN__
  openInNewTab(address.c_str());
  return true;
#else
  const char* argv[] = {opener.c_str(), address.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, const_cast<char* const*>(argv),
                   environ) != 0)
    return false;
  // An opener usually hands over to the browser and ends at once, but one that asks a slow
  // desktop service can take seconds: it is reaped aside, so no zombie stays behind either way.
  running_->fetch_add(1);
  try {
    std::thread([pid, running = running_] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      running->fetch_sub(1);
    }).detach();
  } catch (...) {
    // No thread to be had: the opener is left to the process's end, which reaps it.
    running_->fetch_sub(1);
  }
  return true;
#endif
}

}  // namespace platform
