// SPDX-License-Identifier: MIT
// One game per save: an advisory lock on DIR/save.db.lock, held for as long as the store uses
// the folder. The kernel drops it when the process ends however it ends, so a killed game never
// leaves a stale lock behind; the file itself is never removed, which would let two games each
// lock a different file of the same name.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class SaveLock {
 public:
  enum class Result {
    Held,      // this store holds the lock
    Taken,     // another game (or another store in this process) holds it
    Unusable,  // no lock file can be made here (a read-only folder): nothing can be saved anyway
  };

  SaveLock() = default;
  ~SaveLock() { release(); }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Never waits. On Unusable, `why` says what the system said.
  Result acquire(const std::filesystem::path& dir, std::string& why);
  void release();
  bool held() const { return fd_ >= 0; }

  static std::filesystem::path fileFor(const std::filesystem::path& dir) {
    return dir / "save.db.lock";
  }

 private:
  int fd_ = -1;
};

}  // namespace platform
