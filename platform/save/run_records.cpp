// SPDX-License-Identifier: MIT
// The run and stunt tables: schema, migration from an older save, loading and writing the
// records.
#include "platform/save/run_records.h"

#include <sqlite3.h>

#include <charconv>
#include <limits>
#include <memory>

namespace platform {

namespace {

// Keeps the best runs and stunt scores in memory and moves them to and from SQLite. load fills the
// maps from the tables; offer, offerStunts and dropGhost change them and note the key in a pending
// set. writePending then writes just the noted keys inside the caller's transaction and leaves the
// sets as they are, so a failed write can be tried again; committed() empties them and belongs
// after a successful commit. Every pending key must have an entry in its map, because writePending
// looks it up with at().
constexpr const char* kCreateRuns =
    "CREATE TABLE runs(level INTEGER NOT NULL, car INTEGER NOT NULL, time_ms INTEGER NOT NULL, "
    "medal INTEGER NOT NULL, splits TEXT NOT NULL, PRIMARY KEY(level, car))";
constexpr const char* kCreateGhosts =
    "CREATE TABLE ghosts(level INTEGER NOT NULL, car INTEGER NOT NULL, poses BLOB NOT NULL, "
    "PRIMARY KEY(level, car))";
constexpr const char* kCreateStunts =
    "CREATE TABLE stunts(level INTEGER NOT NULL, car INTEGER NOT NULL, score INTEGER NOT NULL, "
    "PRIMARY KEY(level, car))";

// Finalizes a statement when its Stmt goes out of scope, which covers the many early returns
// below.
struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// On failure the returned Stmt is null, so callers check `rc` before they use it.
Stmt prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  return Stmt(raw);
}

int run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A failed query also counts as no table. In migrate that leads to a CREATE, which fails if the
// table is there after all, and the transaction is rolled back.
bool tableExists(sqlite3* db, const char* name) {
  int rc = SQLITE_OK;
  Stmt s = prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", rc);
  if (rc != SQLITE_OK) return false;
  sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
  return sqlite3_step(s.get()) == SQLITE_ROW;
}

// Case, blanks and identifier quotes do not change what a statement means.
std::string normalised(const char* sql) {
  std::string out;
  for (const char* c = sql; c && *c; ++c) {
    if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '"' || *c == '`' ||
        *c == '[' || *c == ']')
      continue;
    // With the skipped characters above, `CREATE TABLE "runs"(` becomes `createtableruns(`.
    out += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
  }
  return out;
}

// Splits of 31200 and 64050 become "31200,64050". No splits give an empty text, which parseSplits
// accepts as an empty list.
std::string joinSplits(const std::vector<std::int32_t>& splits) {
  std::string out;
  for (std::size_t i = 0; i < splits.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(splits[i]);
  }
  return out;
}

// Accepts just what joinSplits makes of non-negative splits: numbers with single commas between
// them. "12,", "12,,5", a blank, a negative number or one too big for 32 bits gives false, and
// `out` may then hold the numbers read so far.
bool parseSplits(const std::string& text, std::vector<std::int32_t>& out) {
  out.clear();
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    std::int32_t v = 0;
    const auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || v < 0) return false;
    out.push_back(v);
    p = next;
    if (p == end) break;
    if (*p != ',' || ++p == end) return false;
  }
  return true;
}

// SQLite columns can hold other types than the declared one, and sqlite3_column_int keeps just the
// low 32 bits: 4294967297 would read as 1. Hence the check of type and range before a value is
// used.
bool inInt32(sqlite3_stmt* s, int column) {
  if (sqlite3_column_type(s, column) != SQLITE_INTEGER) return false;
  const sqlite3_int64 v = sqlite3_column_int64(s, column);
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// The pointer leads into the map: a later offer() for the same key overwrites the record it points
// to, and clear() or load() ends its life.
const RunRecord* RunRecords::best(std::int32_t level, std::int32_t car) const {
  const auto it = runs_.find({level, car});
  return it == runs_.end() ? nullptr : &it->second;
}

bool RunRecords::offer(std::int32_t level, std::int32_t car, RunRecord record) {
  // Tested before try_emplace, so that a refused time leaves no empty record behind.
  if (record.timeMs <= 0) return false;
  auto [it, fresh] = runs_.try_emplace({level, car});
  // A tie keeps the older run: against a best of 61200, a run of 61200 is refused and one of 61199
  // is kept. The new record replaces the old one whole, with its splits, drive and medal.
  if (!fresh && it->second.timeMs <= record.timeMs) return false;
  it->second = std::move(record);
  pending_.insert({level, car});
  return true;
}

void RunRecords::dropGhost(std::int32_t level, std::int32_t car) {
  const auto it = runs_.find({level, car});
  if (it == runs_.end() || it->second.ghost.empty()) return;
  it->second.ghost.clear();
  // Pending with an empty ghost makes writePending delete the stored drive. The early return above
  // avoids a write when there is nothing to drop.
  pending_.insert({level, car});
}

std::int32_t RunRecords::bestStunts(std::int32_t level, std::int32_t car) const {
  const auto it = stunts_.find({level, car});
  return it == stunts_.end() ? 0 : it->second;
}

bool RunRecords::offerStunts(std::int32_t level, std::int32_t car, std::int32_t score) {
  // bestStunts returns 0 for no score yet, so 0 and below are never kept as a score.
  if (score <= 0) return false;
  auto [it, fresh] = stunts_.try_emplace({level, car}, score);
  if (!fresh) {
    if (it->second >= score) return false;
    it->second = score;
  }
  stuntsPending_.insert({level, car});
  return true;
}

// try_emplace leaves the session's own entries alone. What is adopted is not marked pending, as it
// came from the file.
void RunRecords::adoptMissing(const RunRecords& found) {
  for (const auto& [key, record] : found.runs_) runs_.try_emplace(key, record);
  for (const auto& [key, score] : found.stunts_) stunts_.try_emplace(key, score);
}

// The pending sets go with the maps; a key left in them would make at() throw in writePending.
void RunRecords::clear() {
  runs_.clear();
  pending_.clear();
  stunts_.clear();
  stuntsPending_.clear();
}

void RunRecords::markAllPending() {
  for (const auto& [key, record] : runs_) pending_.insert(key);
  for (const auto& [key, score] : stunts_) stuntsPending_.insert(key);
}

// The stored SQL is compared with the same constants that create the tables, so rewording one of
// them also changes which existing files are recognised. SQLite makes the index behind a PRIMARY
// KEY itself and keeps no SQL for it, hence the match by name and null `sql`.
bool RunRecords::isOurSchemaEntry(const std::string& type, const std::string& name,
                                  const std::string& table, const char* sql) {
  if (type == "table" && name == "runs") return normalised(sql) == normalised(kCreateRuns);
  if (type == "table" && name == "ghosts") return normalised(sql) == normalised(kCreateGhosts);
  if (type == "table" && name == "stunts") return normalised(sql) == normalised(kCreateStunts);
  if (type == "index" && sql == nullptr)
    return (name == "sqlite_autoindex_runs_1" && table == "runs") ||
           (name == "sqlite_autoindex_ghosts_1" && table == "ghosts") ||
           (name == "sqlite_autoindex_stunts_1" && table == "stunts");
  return false;
}

// 0 stands both for a file whose version was never set and for a failed read.
int RunRecords::userVersion(sqlite3* db) {
  int rc = SQLITE_OK;
  Stmt s = prepare(db, "PRAGMA user_version", rc);
  if (rc != SQLITE_OK || sqlite3_step(s.get()) != SQLITE_ROW) return 0;
  return sqlite3_column_int(s.get(), 0);
}

int RunRecords::migrate(sqlite3* db) {
  // An up-to-date file returns here without taking the write lock.
  if (userVersion(db) == kSchemaVersion && tableExists(db, "runs") && tableExists(db, "ghosts") &&
      tableExists(db, "stunts"))
    return SQLITE_OK;
  // Takes the write lock at once, so the table checks below cannot be overtaken by another writer.
  // A version-1 file with both run tables gets just `stunts` and the new version number.
  int rc = run(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  if (!tableExists(db, "runs")) rc = run(db, kCreateRuns);
  if (rc == SQLITE_OK && !tableExists(db, "ghosts")) rc = run(db, kCreateGhosts);
  if (rc == SQLITE_OK && !tableExists(db, "stunts")) rc = run(db, kCreateStunts);
  const std::string version = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  if (rc == SQLITE_OK) rc = run(db, version.c_str());
  if (rc == SQLITE_OK) rc = run(db, "COMMIT");
  // A failed COMMIT can leave the transaction open, so it is rolled back too. The result is
  // ignored to keep the first error in `rc`.
  if (rc != SQLITE_OK) run(db, "ROLLBACK");
  return rc;
}

// Runs are read before ghosts, because a drive is attached to a run already in the map. Nothing
// loaded is marked pending. After false, the maps may hold the rows read so far.
bool RunRecords::load(sqlite3* db, std::string& why, int& rc) {
  clear();
  Stmt rows = prepare(db, "SELECT level, car, time_ms, splits, medal FROM runs", rc);
  if (rc != SQLITE_OK) return false;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    RunRecord r;
    const unsigned char* text = sqlite3_column_text(rows.get(), 3);
    if (!inInt32(rows.get(), 0) || !inInt32(rows.get(), 1) || !inInt32(rows.get(), 2) ||
        !inInt32(rows.get(), 4) || sqlite3_column_int(rows.get(), 4) < 0 ||
        sqlite3_column_int(rows.get(), 4) > 3 ||
        sqlite3_column_type(rows.get(), 3) != SQLITE_TEXT ||
        !parseSplits(std::string(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 3))),
                     r.splitsMs)) {
      why = "a best run is not one the game writes";
      rc = SQLITE_OK;
      return false;
    }
    r.timeMs = sqlite3_column_int(rows.get(), 2);
    r.medal = sqlite3_column_int(rows.get(), 4);
    runs_[{sqlite3_column_int(rows.get(), 0), sqlite3_column_int(rows.get(), 1)}] = std::move(r);
  }
  // SQLITE_DONE is the normal end of the rows; another code stays in `rc` for the caller.
  if (rc != SQLITE_DONE) return false;
  // A recorded drive without its run, or one that is not a blob, is simply not loaded: the
  // game decodes and checks it before use, and a bad one costs only the ghost.
  Stmt ghosts = prepare(db, "SELECT level, car, poses FROM ghosts", rc);
  if (rc != SQLITE_OK) return false;
  while ((rc = sqlite3_step(ghosts.get())) == SQLITE_ROW) {
    if (!inInt32(ghosts.get(), 0) || !inInt32(ghosts.get(), 1) ||
        sqlite3_column_type(ghosts.get(), 2) != SQLITE_BLOB)
      continue;
    const auto it =
        runs_.find({sqlite3_column_int(ghosts.get(), 0), sqlite3_column_int(ghosts.get(), 1)});
    if (it == runs_.end()) continue;
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(ghosts.get(), 2));
    // SQLite returns a null pointer for an empty blob, and its bytes last only until the next
    // step, so they are copied here.
    it->second.ghost.assign(bytes ? bytes : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(ghosts.get(), 2)));
  }
  if (rc != SQLITE_DONE) return false;
  // A version-1 save has no stunt table until the migration adds it. A score that is not one
  // the game writes costs only that score, as a bad drive costs only the drive.
  if (tableExists(db, "stunts")) {
    Stmt stunts = prepare(db, "SELECT level, car, score FROM stunts", rc);
    if (rc != SQLITE_OK) return false;
    while ((rc = sqlite3_step(stunts.get())) == SQLITE_ROW) {
      if (!inInt32(stunts.get(), 0) || !inInt32(stunts.get(), 1) || !inInt32(stunts.get(), 2) ||
          sqlite3_column_int(stunts.get(), 2) <= 0)
        continue;
      stunts_[{sqlite3_column_int(stunts.get(), 0), sqlite3_column_int(stunts.get(), 1)}] =
          sqlite3_column_int(stunts.get(), 2);
    }
    if (rc != SQLITE_DONE) return false;
  }
  // `rc` still holds SQLITE_DONE or the like from the last query, which a caller would take for an
  // error.
  rc = SQLITE_OK;
  return true;
}

int RunRecords::writePending(sqlite3* db) const {
  if (!hasPending()) return SQLITE_OK;
  int rc = SQLITE_OK;
  if (!stuntsPending_.empty()) {
    Stmt putStunts = prepare(db,
                             "INSERT INTO stunts(level, car, score) VALUES(?1, ?2, ?3) "
                             "ON CONFLICT(level, car) DO UPDATE SET score = excluded.score",
                             rc);
    if (rc != SQLITE_OK) return rc;
    for (const Key& key : stuntsPending_) {
      sqlite3_bind_int(putStunts.get(), 1, key.first);
      sqlite3_bind_int(putStunts.get(), 2, key.second);
      sqlite3_bind_int(putStunts.get(), 3, stunts_.at(key));
      if ((rc = sqlite3_step(putStunts.get())) != SQLITE_DONE) return rc;
      // A statement must be reset before its parameters can be bound again for the next key.
      sqlite3_reset(putStunts.get());
    }
  }
  if (pending_.empty()) return SQLITE_OK;
  Stmt putRun =
      prepare(db,
              "INSERT INTO runs(level, car, time_ms, splits, medal) VALUES(?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(level, car) DO UPDATE SET time_ms = excluded.time_ms, "
              "splits = excluded.splits, medal = excluded.medal",
              rc);
  if (rc != SQLITE_OK) return rc;
  Stmt putGhost = prepare(db,
                          "INSERT INTO ghosts(level, car, poses) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(level, car) DO UPDATE SET poses = excluded.poses",
                          rc);
  if (rc != SQLITE_OK) return rc;
  Stmt dropGhost = prepare(db, "DELETE FROM ghosts WHERE level = ?1 AND car = ?2", rc);
  if (rc != SQLITE_OK) return rc;
  for (const Key& key : pending_) {
    const RunRecord& r = runs_.at(key);
    const std::string splits = joinSplits(r.splitsMs);
    sqlite3_bind_int(putRun.get(), 1, key.first);
    sqlite3_bind_int(putRun.get(), 2, key.second);
    sqlite3_bind_int(putRun.get(), 3, r.timeMs);
    // SQLITE_TRANSIENT makes SQLite copy the text, since `splits` ends with this turn of the loop
    // while the statement lives on.
    sqlite3_bind_text(putRun.get(), 4, splits.data(), static_cast<int>(splits.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(putRun.get(), 5, r.medal);
    if ((rc = sqlite3_step(putRun.get())) != SQLITE_DONE) return rc;
    sqlite3_reset(putRun.get());
    // A best run without a drive deletes the stored one; otherwise the drive of the slower run
    // would stay beside the new time. Deleting a row that is not there also ends in SQLITE_DONE.
    sqlite3_stmt* g = r.ghost.empty() ? dropGhost.get() : putGhost.get();
    sqlite3_bind_int(g, 1, key.first);
    sqlite3_bind_int(g, 2, key.second);
    if (!r.ghost.empty())
      sqlite3_bind_blob(g, 3, r.ghost.data(), static_cast<int>(r.ghost.size()), SQLITE_STATIC);
    if ((rc = sqlite3_step(g)) != SQLITE_DONE) return rc;
    sqlite3_reset(g);
  }
  return SQLITE_OK;
}

}  // namespace platform
