// SPDX-License-Identifier: MIT
// Persistent progress: text key -> 32-bit integer, kept in an SQLite file.
//
// Reads come from an in-memory cache and never touch the disk. Writes go to the cache at once
// (visible to every later read) and are queued; commitFrame() writes the queued values of one
// frame in a single transaction, so a purchase's price and its car land together or not at all.
//
// Failures never lose what is on disk. Only a file that is not a database, fails the integrity
// check or is not exactly this store's schema is moved aside (and a fresh one started). A file
// that is busy, locked, read-only, on a full disk or behind an I/O error stays where it is: play
// goes on from what could be read, one line says so, and writing is retried. A file that turns
// out damaged mid-session is moved aside and the whole cache is written to a fresh one. A row
// that is merely out of shape (a value beyond 32 bits, an index someone added) is mended in place.
//
// Progress never goes backwards. One game at a time uses a folder's save (a lock beside it); a
// session that could not read the file at start never writes over it, but merges its changes
// into what the file holds once it can read it (see save_merge.h).
// Checkpoints of the write-ahead log run on a background connection, never inside a frame's
// commit. Nothing here throws.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/save/save_merge.h"
#include "platform/save/run_records.h"

namespace platform {

class SaveLock;
class WalCheckpointer;

class SaveStore {
 public:
  // Messages for the player's terminal (a moved-aside file, a failed commit).
  using Reporter = std::function<void(const std::string&)>;

  SaveStore();
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Opens or creates DIR/save.db (DIR is created if missing) and loads every row into the cache.
  // A corrupt or unreadable file is renamed to save.db.corrupt-<time> and a fresh one is made.
  // Returns false only when no database can be used at all (e.g. the folder cannot be created);
  // the store then keeps working in memory and reports why, and what the session changes counts
  // as unsaved at close(). Another game holding the folder's save also returns false: this
  // session then plays in memory from nothing and never touches the file (heldByAnotherGame()).
  bool open(const std::filesystem::path& dir, Reporter report = {});

  // Which keys only grow, which one is a balance; used when a late-read file is merged. Set it
  // before open().
  void setKeyKinds(SaveKeyKinds kinds) { kinds_ = std::move(kinds); }
  bool heldByAnotherGame() const { return heldByAnother_; }

  // A store with no file behind it (tests, benchmarks).
  void openInMemory();

  std::int32_t get(std::string_view key) const;  // missing key -> 0
  // Setting a key to the value it already holds queues nothing, so code that writes the same
  // value every frame costs no disk work.
  void set(std::string_view key, std::int32_t value);

  // Commits the writes queued since the last commit in one transaction. Cheap when nothing
  // changed. A failed commit keeps the writes queued for the next frame and reports once.
  void commitFrame();

  // Called after each commit that reached the file (the browser build copies the file to its
  // lasting storage then).
  std::function<void()> afterCommit;

  // Asks the background connection to fold the write-ahead log into the file (scene loads,
  // pause). Returns at once; the frame never waits for the disk.
  void checkpoint();

  // Commits what is still queued, retrying for up to `patience` while the file is busy or the
  // disk is full, then checkpoints and closes the file. Returns how many values could not be
  // written (0: everything is on disk) and reports them in one line. The store is then in memory.
  std::size_t close(std::chrono::milliseconds patience = std::chrono::seconds(1));

  // Best runs per level and car, kept in the same file and committed with the frame.
  RunRecords& runs() { return runs_; }
  const RunRecords& runs() const { return runs_; }

  bool hasPendingWrites() const { return !pending_.empty() || runs_.hasPending(); }
  std::size_t pendingWrites() const { return pending_.size() + runs_.pendingCount(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Db;
  // Transparent so get(string_view) finds a key without building a std::string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Values = std::unordered_map<std::string, std::int32_t, KeyHash, std::equal_to<>>;

  void say(const std::string& message) const;
  void closeDb();
  // Tries to get a connection again after the file could not be used for a passing reason.
  bool reconnect();
  // The file failed a write as damaged: move it aside and write the whole cache to a new one.
  void replaceDamagedFile(const std::string& why);
  bool writePending(std::string& why, int& code);
  // Folds what the file holds now into the cache and the queue, key by key.
  void mergeFound(const Values& found);
  // Takes the folder's lock; false (and said once) when another game has it.
  bool lockFolder(const std::filesystem::path& dir);
  void forgetQueued();

  Values cache_;
  Values pending_;
  // For each queued key, the value the file held (as far as this session knows) before the
  // session first changed it: what a merge measures the session's change against.
  Values baseline_;
  SaveKeyKinds kinds_;
  std::unique_ptr<SaveLock> lock_;
  RunRecords runs_;
  std::unique_ptr<Db> db_;
  std::unique_ptr<WalCheckpointer> checkpointer_;
  std::filesystem::path file_;
  Reporter report_;
  bool commitFailureReported_ = false;
  // The file is healthy as far as we know but has no connection yet (busy, read-only, I/O
  // error at open); commits try to connect again, at most once per retry interval.
  bool reconnectPending_ = false;
  std::chrono::steady_clock::time_point nextReconnect_{};
  std::size_t commitsSinceCheckpoint_ = 0;
  bool heldByAnother_ = false;
  // No file can be used at all (the folder cannot be made, a bad file cannot be moved aside):
  // changes stay queued so that close() counts them as lost.
  bool unsavable_ = false;
  // The cache holds every row of the file (false after a start that could not read it).
  bool fileRead_ = false;
};

// $XDG_DATA_HOME/stuntdrive, else $HOME/.local/share/stuntdrive, else ./stuntdrive-data.
std::filesystem::path defaultDataDir();

}  // namespace platform
