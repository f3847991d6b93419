// SPDX-License-Identifier: MIT
// The background checkpoint connection of the save file.
#include "platform/save/wal_checkpointer.h"

#include <sqlite3.h>

namespace platform {

namespace {
// The game's commits hold the write lock for microseconds; a checkpoint that meets one simply
// waits a little, off the game's thread.
constexpr int kBusyTimeoutMs = 200;

// The browser build has no threads: there the checkpoint runs in the caller, which is a scene
// load, a pause or the exit, never a frame's commit.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kOwnThread = false;
#else
constexpr bool kOwnThread = true;
#endif

// The game's own connection does the last checkpoint; this one leaves the log alone.
void closeLeavingTheLog(sqlite3* db) {
  if (!db) return;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
}
}  // namespace

WalCheckpointer::WalCheckpointer(std::filesystem::path file)
    : file_(std::move(file)),
      thread_(kOwnThread ? std::thread([this] { run(); }) : std::thread()) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable())
    thread_.join();  // its end closes the connection
  else
    closeLeavingTheLog(db_);
}

void WalCheckpointer::request() {
  if (!thread_.joinable()) {
    checkpointOnce();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = true;
  }
  wake_.notify_one();
}

void WalCheckpointer::waitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return (!wanted_ && !busy_) || stop_; });
}

int WalCheckpointer::completed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return completed_;
}

void WalCheckpointer::checkpointOnce() {
  if (!db_) {
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  }
  // A connection that has read nothing has not opened the log yet, and a checkpoint on it does
  // nothing at all: one small read opens it.
  sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  int frames = -1, folded = -1;
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &folded);
  // A failure (the file busy, the disk full) is simply tried again at the next request.
  if (rc == SQLITE_OK && frames >= 0 && folded == frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++completed_;
  }
}

void WalCheckpointer::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return wanted_ || stop_; });
    if (stop_) break;
    wanted_ = false;
    busy_ = true;
    lock.unlock();
    checkpointOnce();
    lock.lock();
    busy_ = false;
    if (!wanted_) idle_.notify_all();
  }
  idle_.notify_all();
  closeLeavingTheLog(db_);
}

}  // namespace platform
