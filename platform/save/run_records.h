// SPDX-License-Identifier: MIT
// Best runs in the save: per level and car, the best finishing time, its save-point splits and
// the recorded drive (an opaque blob the game encodes), and the best stunt score, in three
// tables beside `prefs`.
//
// Like the prefs, the records are read once at open into memory and a changed record is written
// in the next frame's transaction, so a best time lands with the frame that set it. The run
// tables came with schema version 1 (`PRAGMA user_version`), the stunt table with version 2; a
// file of an older version (only `prefs` at 0) is upgraded in place and keeps what it holds. The
// SQLite side is the save store's business: behaviours use best() and offer() only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace platform {

struct RunRecord {
  std::int32_t timeMs = 0;             // finishing time, game time since the car could move
  std::vector<std::int32_t> splitsMs;  // run time at each save point passed, in order
  std::string ghost;                   // the recorded drive; empty when there is none
  std::int32_t medal = 0;              // 0 none, 1 bronze, 2 silver, 3 gold
};

class RunRecords {
 public:
  // The schema version this game writes; a file above it is from a newer game.
  static constexpr int kSchemaVersion = 2;

  // The best run of a level with a car, or null.
  const RunRecord* best(std::int32_t level, std::int32_t car) const;
  // Keeps `run` as the best when there is none yet or it is faster; true when it was kept.
  bool offer(std::int32_t level, std::int32_t car, RunRecord run);
  // Drops a record's recorded drive (it failed to decode) and keeps its time and splits.
  void dropGhost(std::int32_t level, std::int32_t car);

  // The best stunt score of a level with a car; 0 when there is none yet. It is kept apart from
  // the best time: the fastest run is seldom the one with the most tricks.
  std::int32_t bestStunts(std::int32_t level, std::int32_t car) const;
  // Keeps `score` when it beats the best stunt score; true when it was kept.
  bool offerStunts(std::int32_t level, std::int32_t car, std::int32_t score);

  bool hasPending() const { return !pending_.empty() || !stuntsPending_.empty(); }
  std::size_t pendingCount() const { return pending_.size() + stuntsPending_.size(); }

  // ---- the save store's side
  void clear();
  // Records of `found` (read from the file late) for the keys this session has none of.
  void adoptMissing(const RunRecords& found);
  // Every record pending again: a fresh file must get them all.
  void markAllPending();
  // True for the run tables and their key indexes exactly as this code makes them.
  static bool isOurSchemaEntry(const std::string& type, const std::string& name,
                               const std::string& table, const char* sql);
  static int userVersion(sqlite3* db);
  // Creates the run and stunt tables where missing and sets the version; one transaction.
  static int migrate(sqlite3* db);
  // Loads every record; false with `why` when a row is not one this code writes (`rc` then
  // SQLITE_OK), or with an SQLite code in `rc`.
  bool load(sqlite3* db, std::string& why, int& rc);
  // Writes the pending records inside the caller's open transaction; an SQLite code.
  int writePending(sqlite3* db) const;
  void committed() {
    pending_.clear();
    stuntsPending_.clear();
  }

 private:
  using Key = std::pair<std::int32_t, std::int32_t>;
  std::map<Key, RunRecord> runs_;
  std::set<Key> pending_;
  std::map<Key, std::int32_t> stunts_;
  std::set<Key> stuntsPending_;
};

}  // namespace platform
