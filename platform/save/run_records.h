// SPDX-License-Identifier: MIT
// Best runs in the save: per level and car, the best finishing time, its save-point splits and
// the recorded drive (an opaque blob the game encodes), in two tables beside `prefs`.
//
// Like the prefs, the records are read once at open into memory and a changed record is written
// in the next frame's transaction, so a best time lands with the frame that set it. The tables
// come with schema version 1 (`PRAGMA user_version`); a file with only `prefs` (version 0) is
// upgraded in place. The SQLite side is the save store's business: behaviours use best() and
// offer() only.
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
  static constexpr int kSchemaVersion = 1;

  // The best run of a level with a car, or null.
  const RunRecord* best(std::int32_t level, std::int32_t car) const;
  // Keeps `run` as the best when there is none yet or it is faster; true when it was kept.
  bool offer(std::int32_t level, std::int32_t car, RunRecord run);
  // Drops a record's recorded drive (it failed to decode) and keeps its time and splits.
  void dropGhost(std::int32_t level, std::int32_t car);

  bool hasPending() const { return !pending_.empty(); }
  std::size_t pendingCount() const { return pending_.size(); }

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
  // Creates the run tables where missing and sets the version; one transaction.
  static int migrate(sqlite3* db);
  // Loads every record; false with `why` when a row is not one this code writes (`rc` then
  // SQLITE_OK), or with an SQLite code in `rc`.
  bool load(sqlite3* db, std::string& why, int& rc);
  // Writes the pending records inside the caller's open transaction; an SQLite code.
  int writePending(sqlite3* db) const;
  void committed() { pending_.clear(); }

 private:
  using Key = std::pair<std::int32_t, std::int32_t>;
  std::map<Key, RunRecord> runs_;
  std::set<Key> pending_;
};

}  // namespace platform
