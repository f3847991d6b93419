// SPDX-License-Identifier: MIT
// JSON lines by hand: the events are tiny and fixed in shape; names are escaped so a level
// name can never break a line.
#include "platform/analytics/analytics_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string timeText(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", t);
  return buf;
}
}  // namespace

AnalyticsService::~AnalyticsService() {
  if (file_) std::fclose(file_);
}

bool AnalyticsService::open(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  path_ = dir / "analytics.jsonl";
  // A link is not followed (it could append to any file the player can write), and the open
  // never waits: a fifo without a reader or a device would otherwise hold the start for ever.
  const int fd =
      ::open(path_.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    const int error = errno;
    std::fprintf(stderr, "analytics: cannot write %s (%s); events are not kept this run\n",
                 path_.c_str(), error == ELOOP ? "it is a link" : std::strerror(error));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    std::fprintf(stderr, "analytics: %s is not a regular file; events are not kept this run\n",
                 path_.c_str());
    return false;
  }
  file_ = ::fdopen(fd, "a");
  if (!file_) {
    ::close(fd);
    std::fprintf(stderr, "analytics: cannot write %s; events are not kept this run\n",
                 path_.c_str());
  }
  return file_ != nullptr;
}

void AnalyticsService::customEvent(const std::string& name, double time) {
  Event e;
  e.time = time;
  e.event = name;
  e.line = "{\"time\":" + timeText(time) + ",\"event\":" + quoted(name) + "}";
  write(std::move(e));
}

void AnalyticsService::levelComplete(const std::string& levelName, std::int32_t index,
                                     double time) {
  Event e;
  e.time = time;
  e.event = "level_complete";
  e.name = levelName;
  e.index = index;
  e.line = "{\"time\":" + timeText(time) +
           ",\"event\":\"level_complete\",\"name\":" + quoted(levelName) +
           ",\"index\":" + std::to_string(index) + "}";
  write(std::move(e));
}

void AnalyticsService::write(Event e) {
  if (file_) {
    // Flushed at once: a killed run keeps what it reported. A refused write (a full disk, the
    // file size limit) stops the file for the run, said once, rather than failing every event.
    if (std::fprintf(file_, "%s\n", e.line.c_str()) < 0 || std::fflush(file_) != 0) {
      const int error = errno;
      std::fclose(file_);
      file_ = nullptr;
      std::fprintf(stderr, "analytics: could not write %s (%s); events are not kept from now on\n",
                   path_.c_str(), std::strerror(error));
    }
  }
  events_.push_back(std::move(e));
}

}  // namespace platform
