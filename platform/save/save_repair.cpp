// SPDX-License-Identifier: MIT
// Rows and indexes of the save that are ours but out of shape, noted while the file is read and
// then mended in one transaction.
#include "platform/save/save_repair.h"

#include <limits>

namespace platform {

namespace {

// An identifier quoted for SQL: the name comes from the file, so it is never trusted as text.
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

struct Finalizer {
  sqlite3_stmt* stmt = nullptr;
  ~Finalizer() { sqlite3_finalize(stmt); }
};

int runOnce(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// One statement per row, the key bound by its bytes (keys may hold anything).
int runForKey(sqlite3* db, const char* sql, const std::string& key, const std::int32_t* value) {
  Finalizer f;
  int rc = sqlite3_prepare_v2(db, sql, -1, &f.stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_bind_text(f.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) sqlite3_bind_int(f.stmt, 2, *value);
  rc = sqlite3_step(f.stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

std::string SaveRepair::describe() const {
  std::string out;
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
  for (const auto& [key, value] : clamped)
    add("clamped \"" + key + "\" to " + std::to_string(value));
  for (const auto& key : droppedKeys) add("dropped \"" + key + "\", which held no whole number");
  for (const auto& name : dropIndexes) add("dropped the index \"" + name + "\"");
  return out;
}

bool admitSavedValue(sqlite3_stmt* row, int column, const std::string& key, SaveRepair& repair,
                     std::int32_t& value) {
  if (sqlite3_column_type(row, column) != SQLITE_INTEGER) {
    repair.droppedKeys.push_back(key);
    return false;
  }
  const sqlite3_int64 stored = sqlite3_column_int64(row, column);
  constexpr sqlite3_int64 lo = std::numeric_limits<std::int32_t>::min();
  constexpr sqlite3_int64 hi = std::numeric_limits<std::int32_t>::max();
  value = static_cast<std::int32_t>(stored < lo ? lo : stored > hi ? hi : stored);
  if (stored != value) repair.clamped.emplace_back(key, value);
  return true;
}

int applySaveRepair(sqlite3* db, const SaveRepair& repair) {
  if (repair.empty()) return SQLITE_OK;
  int rc = runOnce(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  for (const auto& name : repair.dropIndexes) {
    if ((rc = runOnce(db, "DROP INDEX " + quoted(name))) != SQLITE_OK) break;
  }
  for (const auto& [key, value] : repair.clamped) {
    if (rc != SQLITE_OK) break;
    rc = runForKey(db, "UPDATE prefs SET value = ?2 WHERE key = ?1", key, &value);
  }
  for (const auto& key : repair.droppedKeys) {
    if (rc != SQLITE_OK) break;
    rc = runForKey(db, "DELETE FROM prefs WHERE key = ?1", key, nullptr);
  }
  if (rc != SQLITE_OK) {
    runOnce(db, "ROLLBACK");
    return rc;
  }
  return runOnce(db, "COMMIT");
}

}  // namespace platform
