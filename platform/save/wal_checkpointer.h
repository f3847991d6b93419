// SPDX-License-Identifier: MIT
// Folds a save file's write-ahead log into the file on a connection and thread of its own, so
// the game's commits never wait for a checkpoint's fsyncs. Private to platform/save.
//
// A passive checkpoint takes no lock a writer needs. Once every frame of the log is in the file
// and no reader holds an older snapshot, the game's next commit starts the log again from its
// beginning, so a log checkpointed now and then stays a bounded size however long play goes on.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

namespace platform {

class WalCheckpointer {
 public:
  explicit WalCheckpointer(std::filesystem::path file);
  ~WalCheckpointer();  // waits for a checkpoint under way; the log itself is left alone
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Asks for a checkpoint and returns at once; requests made while one runs make one more.
  void request();
  // Blocks until no request is waiting or running (tests, and code that must know the log is
  // folded in, never the frame).
  void waitIdle();
  // Checkpoints that folded the whole log in, for tests.
  int completed() const;

 private:
  void run();
  void checkpointOnce();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;  // the thread's own connection, opened on its first request
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  bool wanted_ = false;
  bool busy_ = false;
  bool stop_ = false;
  int completed_ = 0;
  std::thread thread_;  // last: it starts running once everything above exists
};

}  // namespace platform
