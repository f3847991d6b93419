// SPDX-License-Identifier: MIT
// The save folder's lock, on flock(2): it belongs to the open file, so two stores in one process
// exclude each other just as two processes do (a record lock would not).
#include "platform/save/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

SaveLock::Result SaveLock::acquire(const std::filesystem::path& dir, std::string& why) {
  if (fd_ >= 0) return Result::Held;
  // Not followed through a link, and never a fifo or device that could block the open.
  const int fd = ::open(fileFor(dir).c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) {
    why = std::strerror(errno);
    return Result::Unusable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Result::Taken;
    why = std::strerror(error);
    return Result::Unusable;
  }
  fd_ = fd;
  return Result::Held;
}

void SaveLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor of the open file drops its lock
  fd_ = -1;
}

}  // namespace platform
