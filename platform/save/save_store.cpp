// SPDX-License-Identifier: MIT
// The save store's SQLite side: opening and checking DIR/save.db, moving a bad file aside,
// writing each frame's queued values as one transaction, retrying a file that cannot be used
// for now, and folding the write-ahead log into the file on a background connection.
#include "platform/save/save_store.h"

#include <sqlite3.h>

#include "platform/save/wal_checkpointer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/save/save_lock.h"
#include "platform/save/save_repair.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreatePrefs =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

// Other connections (a second copy of the game) hold the write lock only for a few microseconds
// per frame; waiting this long absorbs that without stalling our own frame.
constexpr int kFrameBusyTimeoutMs = 2;
// At start-up a longer wait is fine and avoids giving up on a file that is merely busy.
constexpr int kOpenBusyTimeoutMs = 2000;
// How often a file that could not be used for a passing reason is tried again during play.
// Opening checks the whole file, so this is kept well apart from the frame rate.
constexpr auto kReconnectInterval = std::chrono::milliseconds(500);
// A frame's commit adds a page or two to the write-ahead log; folding it into the file this
// often keeps it a few megabytes long even in a session with no scene load.
constexpr std::size_t kCommitsPerCheckpoint = 500;
// Between attempts while the exit waits for a busy or full file.
constexpr auto kExitRetryPause = std::chrono::milliseconds(20);

struct StmtDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Why a file could not be used, and whether moving the file aside would help. A locked,
// read-only or unwritable file (full disk, I/O error) may hold good progress; moving it would
// hide that progress from the next start.
struct Failure {
  std::string reason;
  bool fileAtFault = true;
};

// Conditions of the machine rather than of the file's bytes: they pass, and the file stays.
bool passing(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return true;
    default:
      return false;
  }
}

// What a write reports when the file's own structure is broken.
bool damaged(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

// A connection stuck in a state that retrying the same statements will not leave.
bool needsNewConnection(int rc) {
  return (rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_IOERR ||
         (rc & 0xff) == SQLITE_CANTOPEN;
}

Failure sqliteFailure(sqlite3* db, int rc) {
  return {db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), !passing(rc)};
}

Stmt prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  return Stmt(raw);
}

// Runs a fixed statement to completion; never used with text that came from a key.
int exec(sqlite3* db, const char* sql) {
  int rc = SQLITE_OK;
  Stmt stmt = prepare(db, sql, rc);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string text(sqlite3_stmt* stmt, int column) {
  const unsigned char* t = sqlite3_column_text(stmt, column);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// SQL as written, without the spelling choices that do not change its meaning: case, blanks
// and identifier quotes.
std::string normalisedSql(std::string_view sql) {
  std::string out;
  for (char c : sql) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '`' || c == '[' ||
        c == ']')
      continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// The file's schema must be exactly the one this code makes: the prefs table and its key index,
// nothing else. A table of another program, a view, or a trigger that rewrites what is written
// means the file is not a save of this game, and writing into it could corrupt either.
// Sets `empty` for a file with no schema at all (a new save). An index on the prefs table that
// someone added changes nothing that is stored: it is listed in `extraIndexes` to be dropped.
bool schemaIsOurs(sqlite3* db, bool& empty, std::vector<std::string>& extraIndexes, int& rc,
                  std::string& why) {
  Stmt rows = prepare(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", rc);
  if (rc != SQLITE_OK) return false;
  bool table = false, index = false, other = false;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const std::string type = text(rows.get(), 0), name = text(rows.get(), 1),
                      owner = text(rows.get(), 2);
    if (type == "table" && name == "prefs" &&
        normalisedSql(text(rows.get(), 3)) == normalisedSql(kCreatePrefs)) {
      table = true;
    } else if (RunRecords::isOurSchemaEntry(
                   type, name, owner,
                   reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 3)))) {
      // the best-run tables of schema version 1 and the stunt table of version 2
    } else if (type == "index" && name == "sqlite_autoindex_prefs_1" && owner == "prefs" &&
               sqlite3_column_type(rows.get(), 3) == SQLITE_NULL) {
      index = true;
    } else if (type == "index" && owner == "prefs" &&
               sqlite3_column_type(rows.get(), 3) != SQLITE_NULL) {
      extraIndexes.push_back(name);
    } else if (!other) {
      other = true;
      why = name == "prefs" ? "its prefs " + type + " is not the game's"
                            : "it holds a " + type + " \"" + name + "\" of some other program";
    }
  }
  if (rc != SQLITE_DONE) return false;
  rc = SQLITE_OK;
  empty = !table && !index && !other && extraIndexes.empty();
  if (other) return false;
  if (table != index) {
    why = "its prefs table is not the game's";
    return false;
  }
  return true;
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// Moves a bad save and its journal files out of the way without overwriting anything that an
// earlier recovery put aside. The shared-memory index holds no data of its own, so it goes.
bool moveAside(const fs::path& file, fs::path& movedTo, std::string& why) {
  const std::string base = file.string() + ".corrupt-" + utcStamp();
  fs::path candidate = base;
  for (int n = 2; present(candidate) || present(withSuffix(candidate, "-wal")) ||
                  present(withSuffix(candidate, "-journal"));
       ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  std::error_code ec;
  fs::rename(file, candidate, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  movedTo = candidate;
  // A leftover journal beside the fresh file would be replayed into it, so one that cannot be
  // moved is removed instead.
  for (std::string_view suffix : {"-wal", "-journal"}) {
    fs::path companion = withSuffix(file, suffix);
    if (!present(companion)) continue;
    fs::rename(companion, withSuffix(candidate, suffix), ec);
    if (ec) fs::remove(companion, ec);
  }
  fs::remove(withSuffix(file, "-shm"), ec);
  return true;
}

void printToStderr(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

}  // namespace

struct SaveStore::Db {
  sqlite3* handle = nullptr;
  Stmt begin, upsert, commit, rollback;
  // Set when the file is being given up on: closing must not checkpoint into it, so the copy
  // moved aside keeps exactly the bytes that were found.
  bool leaveUntouched = false;

  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  // What was mended in place while opening, for the player's line (empty: nothing).
  std::string repaired;

  ~Db() {
    begin.reset();
    upsert.reset();
    commit.reset();
    rollback.reset();
    if (!handle) return;
    if (leaveUntouched) sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(handle);
  }

  // Opens, checks and loads the file. On failure nothing is returned; when the file is at fault
  // `cache` may hold part of the rows and the caller clears it, otherwise what it holds was read
  // from the file and can be played on. `complete` tells whether every row was read.
  static std::unique_ptr<Db> open(const fs::path& file, Values& cache, RunRecords& runs,
                                  Failure& failure, int busyTimeoutMs, bool& complete) {
    complete = false;
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      failure = {
          fs::is_directory(status) ? "it is a directory, not a file" : "it is not a regular file",
          true};
      return nullptr;
    }

    auto db = std::make_unique<Db>();
    int rc =
        sqlite3_open_v2(file.c_str(), &db->handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      failure = sqliteFailure(db->handle, rc);
      db->leaveUntouched = true;
      return nullptr;
    }
    sqlite3_extended_result_codes(db->handle, 1);
    sqlite3_busy_timeout(db->handle, busyTimeoutMs);

    // A save from a newer game is never moved aside or written: play goes on from what of it
    // can be read.
    bool newer = false;
    auto fail = [&](int code) {
      failure = sqliteFailure(db->handle, code);
      failure.fileAtFault = failure.fileAtFault && !newer;
      db->leaveUntouched = true;
      return nullptr;
    };
    auto reject = [&](std::string why) {
      failure = {std::move(why), !newer};
      db->leaveUntouched = true;
      return nullptr;
    };

    // The full check, not the quick one: a key index that points at rows that are not there
    // passes the quick check, loads fine, and then fails every write of an existing key.
    {
      Stmt check = prepare(db->handle, "PRAGMA integrity_check(1)", rc);
      if (rc != SQLITE_OK) return fail(rc);
      rc = sqlite3_step(check.get());
      if (rc != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
      if (const std::string result = text(check.get(), 0); result != "ok")
        return reject("integrity check failed: " + (result.empty() ? "no detail" : result));
    }

    const int version = RunRecords::userVersion(db->handle);
    newer = version > RunRecords::kSchemaVersion;
    bool empty = false;
    SaveRepair repair;
    if (!newer) {
      std::string why;
      if (!schemaIsOurs(db->handle, empty, repair.dropIndexes, rc, why)) {
        if (rc != SQLITE_OK) return fail(rc);
        return reject(why);
      }
    }

    // Every row is read before anything is written; one the game cannot hold is noted for the
    // repair below, and the rest of the file is played as it is.
    if (!empty) {
      Stmt rows = prepare(db->handle, "SELECT key, value FROM prefs", rc);
      if (rc != SQLITE_OK) return fail(rc);
      while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
        const int keyBytes = sqlite3_column_bytes(rows.get(), 0);
        std::string name(key ? key : "", static_cast<std::size_t>(keyBytes));
        std::int32_t value = 0;
        if (admitSavedValue(rows.get(), 1, name, repair, value))
          cache.insert_or_assign(std::move(name), value);
      }
      if (rc != SQLITE_DONE) return fail(rc);
    }
    complete = true;
    if (!empty || newer) {
      std::string why;
      const bool loaded = runs.load(db->handle, why, rc);
      if (newer) {
        if (!loaded) runs.clear();
        return reject("it was written by a newer version of the game (save schema " +
                      std::to_string(version) + ", this game knows " +
                      std::to_string(RunRecords::kSchemaVersion) + "), so it is left as it is");
      }
      // A version-0 save has no run tables yet; the migration below adds them.
      if (!loaded && version > 0) return rc != SQLITE_OK ? fail(rc) : reject(why);
      if (!loaded) runs.clear();
    }

    if (sqlite3_db_readonly(db->handle, "main") == 1) {
      failure = {"the file or its folder is read-only", false};
      return nullptr;
    }
    // WAL keeps every committed frame through a killed process, and NORMAL sync can only lose
    // the newest frames on power loss, never leave half of one. The browser's file system lives
    // in memory and is copied to lasting storage after each commit: there a rollback journal
    // leaves one file to copy, whole after every commit.
#ifdef __EMSCRIPTEN__
    if ((rc = exec(db->handle, "PRAGMA journal_mode=DELETE")) != SQLITE_OK) return fail(rc);
#else
    if ((rc = exec(db->handle, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
#endif
    if ((rc = exec(db->handle, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    // A checkpoint inside a commit would make that frame wait for two fsyncs; the background
    // connection and the scene loads do them instead.
    sqlite3_wal_autocheckpoint(db->handle, 0);
    if (empty && (rc = exec(db->handle, kCreatePrefs)) != SQLITE_OK) return fail(rc);
    if ((rc = applySaveRepair(db->handle, repair)) != SQLITE_OK) return fail(rc);
    db->repaired = repair.describe();
    if ((rc = RunRecords::migrate(db->handle)) != SQLITE_OK) return fail(rc);

    const std::pair<Stmt*, const char*> statements[] = {
        {&db->begin, "BEGIN IMMEDIATE"},
        {&db->upsert,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&db->commit, "COMMIT"},
        {&db->rollback, "ROLLBACK"},
    };
    for (const auto& [stmt, sql] : statements) {
      *stmt = prepare(db->handle, sql, rc);
      if (rc != SQLITE_OK) return fail(rc);
    }
    sqlite3_busy_timeout(db->handle, kFrameBusyTimeoutMs);
    return db;
  }

  // All of `values` or none of them; on failure `why` says what SQLite said and `code` is its
  // result code.
  bool write(const Values& values, const RunRecords& runs, std::string& why, int& code) {
    auto stepDone = [](sqlite3_stmt* stmt) {
      sqlite3_reset(stmt);
      return sqlite3_step(stmt) == SQLITE_DONE;
    };
    auto abandon = [&] {
      code = sqlite3_extended_errcode(handle);
      why = sqlite3_errmsg(handle);
      if (!sqlite3_get_autocommit(handle)) stepDone(rollback.get());
      sqlite3_reset(upsert.get());
      return false;
    };
    if (!stepDone(begin.get())) return abandon();
    for (const auto& [key, value] : values) {
      sqlite3_reset(upsert.get());
      // The keys outlive the statement's use of them, so SQLite need not copy them.
      if (sqlite3_bind_text(upsert.get(), 1, key.data(), static_cast<int>(key.size()),
                            SQLITE_STATIC) != SQLITE_OK ||
          sqlite3_bind_int(upsert.get(), 2, value) != SQLITE_OK ||
          sqlite3_step(upsert.get()) != SQLITE_DONE) {
        return abandon();
      }
    }
    sqlite3_reset(upsert.get());
    sqlite3_clear_bindings(upsert.get());
    if (runs.writePending(handle) != SQLITE_OK) return abandon();
    if (!stepDone(commit.get())) return abandon();
    return true;
  }

  // Folds the whole log into the file and empties it (at exit, when nothing else waits).
  void checkpointFully() {
    sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
};

SaveStore::SaveStore() = default;

SaveStore::~SaveStore() {
  try {
    closeDb();
  } catch (...) {
    // A destructor has nowhere to send an exception; the reporter already had its chance.
  }
}

void SaveStore::say(const std::string& message) const {
  try {
    if (report_) {
      report_(message);
    } else {
      printToStderr(message);
    }
  } catch (...) {
    // A reporter that throws must not take the game down with it.
  }
}

void SaveStore::closeDb() { close(std::chrono::milliseconds(0)); }

bool SaveStore::open(const fs::path& dir, Reporter report) {
  try {
    closeDb();
    report_ = report ? std::move(report) : Reporter(printToStderr);
    forgetQueued();
    cache_.clear();
    runs_.clear();
    commitsSinceCheckpoint_ = 0;
    heldByAnother_ = false;
    unsavable_ = false;
    fileRead_ = false;
    file_ = dir / "save.db";

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      file_.clear();
      unsavable_ = true;
      say("save: could not create the folder " + dir.string() + " (" + ec.message() +
          "); progress this session will not be saved");
      return false;
    }
    if (!lockFolder(dir)) return false;

    Failure failure;
    db_ = Db::open(file_, cache_, runs_, failure, kOpenBusyTimeoutMs, fileRead_);
    if (db_) {
      if (!db_->repaired.empty()) say("save: mended " + file_.string() + ": " + db_->repaired);
      return true;
    }

    if (!failure.fileAtFault) {
      // Whatever was read is real progress: play on from it and keep trying to write.
      reconnectPending_ = true;
      nextReconnect_ = std::chrono::steady_clock::now() + kReconnectInterval;
      say("save: " + file_.string() + " cannot be written now (" + failure.reason +
          "); playing on from " +
          (cache_.empty() ? std::string("memory")
                          : std::to_string(cache_.size()) + " saved values") +
          ", keeping the file and retrying");
      return false;
    }
    cache_.clear();
    runs_.clear();

    fs::path movedTo;
    std::string moveError;
    if (!moveAside(file_, movedTo, moveError)) {
      say("save: " + file_.string() + " could not be read (" + failure.reason +
          ") and could not be moved aside (" + moveError +
          "); progress this session will not be saved");
      file_.clear();
      unsavable_ = true;
      return false;
    }

    Failure fresh;
    db_ = Db::open(file_, cache_, runs_, fresh, kOpenBusyTimeoutMs, fileRead_);
    if (!db_) {
      cache_.clear();
      runs_.clear();
      say("save: " + file_.string() + " could not be read (" + failure.reason + "); moved it to " +
          movedTo.string() + " but could not start a new one (" + fresh.reason +
          "); progress this session will not be saved");
      file_.clear();
      unsavable_ = true;
      return false;
    }
    say("save: " + file_.string() + " could not be read (" + failure.reason + "); moved it to " +
        movedTo.string() + " and started fresh");
    return true;
  } catch (...) {
    db_.reset();
    file_.clear();
    unsavable_ = true;
    say("save: could not open the save in " + dir.string() +
        "; progress this session will not be saved");
    return false;
  }
}

void SaveStore::openInMemory() {
  try {
    closeDb();
  } catch (...) {
  }
  cache_.clear();
  forgetQueued();
  runs_.clear();
  file_.clear();
  commitFailureReported_ = false;
  reconnectPending_ = false;
  heldByAnother_ = false;
  unsavable_ = false;
}

void SaveStore::forgetQueued() {
  pending_.clear();
  baseline_.clear();
  commitFailureReported_ = false;
  reconnectPending_ = false;
}

bool SaveStore::lockFolder(const fs::path& dir) {
  if (!lock_) lock_ = std::make_unique<SaveLock>();
  std::string why;
  switch (lock_->acquire(dir, why)) {
    case SaveLock::Result::Held:
      return true;
    case SaveLock::Result::Unusable:
      // A folder where not even the lock can be made cannot take a save either; the open that
      // follows says so, and the lock is taken again before anything is written.
      return true;
    case SaveLock::Result::Taken:
      break;
  }
  file_.clear();
  heldByAnother_ = true;
  say("save: another game is using the save in " + dir.string() +
      "; playing on with progress not saved");
  return false;
}

std::int32_t SaveStore::get(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? 0 : it->second;
}

void SaveStore::set(std::string_view key, std::int32_t value) {
  try {
    auto cached = cache_.find(key);
    std::int32_t before = 0;
    if (cached != cache_.end()) {
      // Equal to the cache means equal to the disk or to what is already queued.
      if (cached->second == value) return;
      before = cached->second;
      cached->second = value;
    } else {
      cache_.emplace(std::string(key), value);
    }
    auto queued = pending_.find(key);
    if (queued != pending_.end()) {
      queued->second = value;
    } else {
      // Not queued yet: the cache still held the file's value as this session knows it.
      pending_.emplace(std::string(key), value);
      baseline_.insert_or_assign(std::string(key), before);
    }
  } catch (...) {
    say("save: out of memory while recording a change; it may not be saved");
  }
}

bool SaveStore::reconnect() {
  if (!reconnectPending_) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextReconnect_) return false;
  nextReconnect_ = now + kReconnectInterval;
  // Another game may have taken the folder while this one could not even make the lock.
  if (lock_ && !lock_->held()) {
    std::string why;
    if (lock_->acquire(file_.parent_path(), why) == SaveLock::Result::Taken) {
      say("save: another game took the save in " + file_.parent_path().string() +
          " while it could not be used; this session's progress will not be saved");
      file_.clear();
      heldByAnother_ = true;
      unsavable_ = true;
      reconnectPending_ = false;
      return false;
    }
  }
  Values found;
  RunRecords foundRuns;
  Failure failure;
  bool complete = false;
  std::unique_ptr<Db> db =
      Db::open(file_, found, foundRuns, failure, kFrameBusyTimeoutMs, complete);
  if (!db) {
    if (failure.fileAtFault) {
      reconnectPending_ = false;
      replaceDamagedFile(failure.reason);
    }
    return false;
  }
  mergeFound(found);
  runs_.adoptMissing(foundRuns);
  if (!fileRead_) {
    say("save: " + file_.string() + " can be read now; this session's progress was added to the " +
        std::to_string(found.size()) + " saved values");
  }
  if (!db->repaired.empty()) say("save: mended " + file_.string() + ": " + db->repaired);
  fileRead_ = true;
  db_ = std::move(db);
  reconnectPending_ = false;
  return true;
}

void SaveStore::mergeFound(const Values& found) {
  // Keys the session left alone take the file's value: it may have been written after this
  // session's start, and it is never older than what the session read.
  for (const auto& [key, value] : found) {
    if (!pending_.contains(key)) cache_.insert_or_assign(key, value);
  }
  for (auto it = pending_.begin(); it != pending_.end();) {
    const auto inFile = found.find(it->first);
    const std::int32_t file = inFile == found.end() ? 0 : inFile->second;
    const auto base = baseline_.find(it->first);
    const SaveKeyKind kind = kinds_ ? kinds_(it->first) : SaveKeyKind::Setting;
    const std::int32_t merged =
        mergeSavedValue(kind, file, base == baseline_.end() ? 0 : base->second, it->second);
    cache_.insert_or_assign(it->first, merged);
    if (inFile != found.end() && merged == file) {
      baseline_.erase(it->first);
      it = pending_.erase(it);  // the file already holds it
    } else {
      it->second = merged;
      ++it;
    }
  }
}

bool SaveStore::writePending(std::string& why, int& code) {
  if (!db_->write(pending_, runs_, why, code)) return false;
  pending_.clear();
  baseline_.clear();
  runs_.committed();
  if (commitFailureReported_) {
    commitFailureReported_ = false;
    say("save: " + file_.string() + " is being written again; the held-back progress is saved");
  }
  if (++commitsSinceCheckpoint_ >= kCommitsPerCheckpoint) checkpoint();
  return true;
}

void SaveStore::replaceDamagedFile(const std::string& why) {
  checkpointer_.reset();
  if (db_) {
    db_->leaveUntouched = true;
    db_.reset();
  }
  fs::path movedTo;
  std::string moveError;
  if (!moveAside(file_, movedTo, moveError)) {
    say("save: " + file_.string() + " is damaged (" + why + ") and could not be moved aside (" +
        moveError + "); progress from now on will not be saved");
    return;
  }
  Values ignored;
  RunRecords ignoredRuns;
  Failure failure;
  bool complete = false;
  db_ = Db::open(file_, ignored, ignoredRuns, failure, kOpenBusyTimeoutMs, complete);
  std::string writeWhy;
  int code = SQLITE_OK;
  if (db_) {
    // The whole cache, not just this frame: the fresh file must hold every value the player has.
    pending_ = cache_;
    runs_.markAllPending();
    if (db_->write(pending_, runs_, writeWhy, code)) {
      pending_.clear();
      baseline_.clear();
      runs_.committed();
      commitFailureReported_ = false;
      say("save: " + file_.string() + " turned out damaged (" + why + "); moved it to " +
          movedTo.string() + " and wrote all " + std::to_string(cache_.size()) +
          " values to a fresh file");
      return;
    }
  } else {
    writeWhy = failure.reason;
  }
  commitFailureReported_ = true;
  reconnectPending_ = !db_;
  say("save: " + file_.string() + " turned out damaged (" + why + "); moved it to " +
      movedTo.string() + " but could not write a fresh file yet (" + writeWhy +
      "); keeping the progress and retrying");
}

void SaveStore::commitFrame() {
  if (!hasPendingWrites()) return;
  try {
    if (!db_) {
      if (file_.empty()) {
        // A store in memory: the cache is all there is. One that lost its file keeps the
        // changes queued, to be counted as lost at the end.
        if (!unsavable_) {
          forgetQueued();
          runs_.committed();
        }
        return;
      }
      if (!reconnect()) return;
    }
    std::string why;
    int code = SQLITE_OK;
    if (writePending(why, code)) {
      if (afterCommit) afterCommit();
      return;
    }
    if (damaged(code)) {
      replaceDamagedFile(why);
      return;
    }
    if (needsNewConnection(code)) {
      checkpointer_.reset();
      db_.reset();
      reconnectPending_ = true;
      nextReconnect_ = std::chrono::steady_clock::now() + kReconnectInterval;
    }
    if (!commitFailureReported_) {
      commitFailureReported_ = true;
      say("save: could not write " + file_.string() + " (" + why + "); keeping " +
          std::to_string(pending_.size()) + " unsaved change(s) and retrying");
    }
  } catch (...) {
    // Only message building can throw here; the queue is intact for the next frame.
  }
}

void SaveStore::checkpoint() {
  if (!db_) return;
  commitsSinceCheckpoint_ = 0;
  try {
    if (!checkpointer_) checkpointer_ = std::make_unique<WalCheckpointer>(file_);
    checkpointer_->request();
  } catch (...) {
    // No thread to be had: the exit's checkpoint still folds the log in.
  }
}

std::size_t SaveStore::close(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (!db_) nextReconnect_ = {};  // at exit, no need to spare the frame rate
    commitFrame();
    // With no file at all there is nothing to wait for.
    if (!hasPendingWrites() || file_.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kExitRetryPause);
  }
  checkpointer_.reset();
  if (db_ && !hasPendingWrites()) db_->checkpointFully();
  db_.reset();
  const std::size_t unsaved = pendingWrites();
  if (unsaved) {
    say("save: " + std::to_string(unsaved) + " changed value(s) could not be written to " +
        (file_.empty() ? std::string("any save file") : file_.string()) + " and are lost");
  }
  forgetQueued();
  runs_.committed();
  file_.clear();
  unsavable_ = false;
  if (lock_) lock_->release();
  return unsaved;
}

fs::path defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) {
    fs::path base(xdg);
    if (base.is_absolute()) return base / "stuntdrive";
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "stuntdrive";
  return fs::path(".") / "stuntdrive-data";
}

}  // namespace platform
