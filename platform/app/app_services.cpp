// The browser is started with posix_spawnp and an argument vector, so an address can never be
// read as shell syntax.
#include "platform/app/app_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

extern char** environ;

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
  const char* argv[] = {"xdg-open", address.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
      0)
    return false;
  // xdg-open hands over to the browser and exits quickly; reap it so no zombie stays behind.
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
