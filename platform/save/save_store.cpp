// The save store's SQLite side: opening and checking DIR/save.db, moving a bad file aside,
// and writing each frame's queued values as one transaction.
#include "platform/save/save_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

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

struct StmtDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Why a file could not be used, and whether moving the file aside would help. A locked or
// read-only file is healthy; moving it would hide good progress from the next start.
struct Failure {
  std::string reason;
  bool fileAtFault = true;
};

bool fileAtFault(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return false;
    default:
      return true;
  }
}

Failure sqliteFailure(sqlite3* db, int rc) {
  return {db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), fileAtFault(rc)};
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

bool equalsIgnoreCase(const unsigned char* text, std::string_view expected) {
  if (!text) return false;
  std::string_view got(reinterpret_cast<const char*>(text));
  if (got.size() != expected.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(got[i]) != lower(expected[i])) return false;
  }
  return true;
}

// A prefs table made by anything but this code (other columns, other types, no primary key)
// means the file is not ours, and guessing at its meaning could corrupt progress.
bool prefsHasOurShape(sqlite3* db, int& rc) {
  Stmt info = prepare(db, "PRAGMA table_info(prefs)", rc);
  if (rc != SQLITE_OK) return false;
  struct Column {
    std::string_view name, type;
    int notNull, pk;
  };
  constexpr Column expected[] = {{"key", "text", 1, 1}, {"value", "integer", 1, 0}};
  std::size_t seen = 0;
  bool matches = true;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    if (seen >= std::size(expected)) {
      matches = false;
      ++seen;
      continue;
    }
    const Column& want = expected[seen++];
    matches = matches && equalsIgnoreCase(sqlite3_column_text(info.get(), 1), want.name) &&
              equalsIgnoreCase(sqlite3_column_text(info.get(), 2), want.type) &&
              sqlite3_column_int(info.get(), 3) == want.notNull &&
              sqlite3_column_int(info.get(), 5) == want.pk;
  }
  if (rc != SQLITE_DONE) return false;
  rc = SQLITE_OK;
  return matches && seen == std::size(expected);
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
  ~Db() {
    begin.reset();
    upsert.reset();
    commit.reset();
    rollback.reset();
    if (!handle) return;
    if (leaveUntouched) sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(handle);
  }

  // Opens, checks and loads the file. On any failure nothing is returned and `cache` may hold
  // part of the rows; the caller clears it.
  static std::unique_ptr<Db> open(const fs::path& file, Values& cache, Failure& failure) {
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
      // CANTOPEN on a file that is there means the file itself is unreadable; on one that is not
      // there it is the folder that is at fault, and moving nothing aside would not help.
      if ((rc & 0xff) == SQLITE_CANTOPEN) failure.fileAtFault = present(file);
      db->leaveUntouched = true;
      return nullptr;
    }
    sqlite3_extended_result_codes(db->handle, 1);
    sqlite3_busy_timeout(db->handle, kOpenBusyTimeoutMs);

    auto fail = [&](int code) {
      failure = sqliteFailure(db->handle, code);
      db->leaveUntouched = true;
      return nullptr;
    };

    // A truncated file can still have a readable first page; only walking every page finds the
    // missing ones before they turn up as errors in the middle of a game.
    {
      Stmt check = prepare(db->handle, "PRAGMA quick_check", rc);
      if (rc != SQLITE_OK) return fail(rc);
      rc = sqlite3_step(check.get());
      if (rc != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
      if (!equalsIgnoreCase(sqlite3_column_text(check.get(), 0), "ok")) {
        const unsigned char* detail = sqlite3_column_text(check.get(), 0);
        failure = {std::string("integrity check failed: ") +
                       (detail ? reinterpret_cast<const char*>(detail) : "no detail"),
                   true};
        db->leaveUntouched = true;
        return nullptr;
      }
    }

    bool havePrefs = false;
    {
      Stmt kind = prepare(db->handle, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", rc);
      if (rc != SQLITE_OK) return fail(rc);
      rc = sqlite3_step(kind.get());
      if (rc == SQLITE_ROW) {
        if (!equalsIgnoreCase(sqlite3_column_text(kind.get(), 0), "table")) {
          failure = {"prefs is not a table", true};
          db->leaveUntouched = true;
          return nullptr;
        }
        havePrefs = true;
      } else if (rc != SQLITE_DONE) {
        return fail(rc);
      }
    }
    if (havePrefs && !prefsHasOurShape(db->handle, rc)) {
      if (rc != SQLITE_OK) return fail(rc);
      failure = {"its prefs table has the wrong columns", true};
      db->leaveUntouched = true;
      return nullptr;
    }

    // Every row is checked before anything is written, so a file that fails here is moved aside
    // exactly as it was found.
    if (havePrefs) {
      Stmt rows = prepare(db->handle, "SELECT key, value FROM prefs", rc);
      if (rc != SQLITE_OK) return fail(rc);
      while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
        const int keyBytes = sqlite3_column_bytes(rows.get(), 0);
        const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
        if (sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
          failure = {"a value is not a 32-bit integer", true};
          db->leaveUntouched = true;
          return nullptr;
        }
        cache.insert_or_assign(std::string(key ? key : "", static_cast<std::size_t>(keyBytes)),
                               static_cast<std::int32_t>(value));
      }
      if (rc != SQLITE_DONE) return fail(rc);
    }

    // WAL keeps every committed frame through a killed process, and NORMAL sync can only lose
    // the newest frames on power loss, never leave half of one.
    if ((rc = exec(db->handle, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
    if ((rc = exec(db->handle, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    if (!havePrefs && (rc = exec(db->handle, kCreatePrefs)) != SQLITE_OK) return fail(rc);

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

  // All of `values` or none of them; on failure `why` says what SQLite said.
  bool write(const Values& values, std::string& why) {
    auto stepDone = [](sqlite3_stmt* stmt) {
      sqlite3_reset(stmt);
      return sqlite3_step(stmt) == SQLITE_DONE;
    };
    auto abandon = [&] {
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
    if (!stepDone(commit.get())) return abandon();
    return true;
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

void SaveStore::closeDb() {
  if (db_ && !pending_.empty()) commitFrame();
  db_.reset();
}

bool SaveStore::open(const fs::path& dir, Reporter report) {
  try {
    closeDb();
    report_ = report ? std::move(report) : Reporter(printToStderr);
    cache_.clear();
    pending_.clear();
    commitFailureReported_ = false;
    file_ = dir / "save.db";

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      say("save: could not create the folder " + dir.string() + " (" + ec.message() +
          "); progress this session will not be saved");
      return false;
    }

    Failure failure;
    db_ = Db::open(file_, cache_, failure);
    if (db_) return true;
    cache_.clear();

    if (!failure.fileAtFault) {
      say("save: " + file_.string() + " could not be opened (" + failure.reason +
          "); progress this session will not be saved");
      return false;
    }

    fs::path movedTo;
    std::string moveError;
    if (!moveAside(file_, movedTo, moveError)) {
      say("save: " + file_.string() + " could not be read (" + failure.reason +
          ") and could not be moved aside (" + moveError +
          "); progress this session will not be saved");
      return false;
    }

    Failure fresh;
    db_ = Db::open(file_, cache_, fresh);
    if (!db_) {
      cache_.clear();
      say("save: " + file_.string() + " could not be read (" + failure.reason + "); moved it to " +
          movedTo.string() + " but could not start a new one (" + fresh.reason +
          "); progress this session will not be saved");
      return false;
    }
    say("save: " + file_.string() + " could not be read (" + failure.reason + "); moved it to " +
        movedTo.string() + " and started fresh");
    return true;
  } catch (...) {
    db_.reset();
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
  pending_.clear();
  file_.clear();
  commitFailureReported_ = false;
}

std::int32_t SaveStore::get(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? 0 : it->second;
}

void SaveStore::set(std::string_view key, std::int32_t value) {
  try {
    auto cached = cache_.find(key);
    if (cached != cache_.end()) {
      // Equal to the cache means equal to the disk or to what is already queued.
      if (cached->second == value) return;
      cached->second = value;
    } else {
      cache_.emplace(std::string(key), value);
    }
    auto queued = pending_.find(key);
    if (queued != pending_.end()) {
      queued->second = value;
    } else {
      pending_.emplace(std::string(key), value);
    }
  } catch (...) {
    say("save: out of memory while recording a change; it may not be saved");
  }
}

void SaveStore::commitFrame() {
  if (pending_.empty()) return;
  if (!db_) {
    pending_.clear();
    return;
  }
  try {
    std::string why;
    if (db_->write(pending_, why)) {
      pending_.clear();
      if (commitFailureReported_) {
        commitFailureReported_ = false;
        say("save: " + file_.string() + " is being written again; the held-back progress is saved");
      }
      return;
    }
    if (!commitFailureReported_) {
      commitFailureReported_ = true;
      say("save: could not write " + file_.string() + " (" + why + "); keeping " +
          std::to_string(pending_.size()) + " unsaved change(s) and retrying every frame");
    }
  } catch (...) {
    // Only message building can throw here; the queue is intact for the next frame.
  }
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
