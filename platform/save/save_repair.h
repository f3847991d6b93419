// SPDX-License-Identifier: MIT
// Mending a save in place: a row whose value is not a 32-bit integer and an index someone added
// to the prefs table do no harm to the rest of the file, so they are fixed where they are
// instead of the whole save being moved aside. Private to the save store.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct SaveRepair {
  std::vector<std::string> dropIndexes;
  std::vector<std::pair<std::string, std::int32_t>> clamped;  // key, the value it now holds
  std::vector<std::string> droppedKeys;                       // rows that held no integer

  bool empty() const { return dropIndexes.empty() && clamped.empty() && droppedKeys.empty(); }
  // For the player's line: "clamped "coins" to 2147483647; dropped the index "v"".
  std::string describe() const;
};

// The value of column `column` of `row` as the game can hold it. An integer beyond 32 bits is
// clamped to the nearest end and noted; anything that is not an integer is noted for dropping
// and false is returned.
bool admitSavedValue(sqlite3_stmt* row, int column, const std::string& key, SaveRepair& repair,
                     std::int32_t& value);

// Writes the repair into the file in one transaction. Returns SQLite's result code.
int applySaveRepair(sqlite3* db, const SaveRepair& repair);

}  // namespace platform
