// SPDX-License-Identifier: MIT
// Tests that a save's progress never goes backwards: the per-key merge of a file read late, one
// game per folder, and rows that are mended in place rather than the file set aside.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/save/save_lock.h"
#include "platform/save/save_merge.h"
#include "platform/save/save_store.h"
#include "state/save_key_kinds.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using platform::SaveKeyKind;
using platform::SaveStore;
using testing_support::TempDir;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct Lines {
  std::vector<std::string> lines;
  SaveStore::Reporter reporter() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
  std::string all() const {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }
};

// A connection of the test's own, beside the store's.
class Sql {
 public:
  explicit Sql(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
  ~Sql() { sqlite3_close(db_); }
  Sql(const Sql&) = delete;
  Sql& operator=(const Sql&) = delete;
  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    sqlite3_free(error);
  }
  // The first column of every row, as text.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(stmt, 0);
      out.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

void makeSave(const fs::path& dir, const std::vector<std::pair<std::string, int>>& values) {
  SaveStore store;
  ASSERT_TRUE(store.open(dir));
  for (const auto& [key, value] : values) store.set(key, value);
  ASSERT_EQ(store.close(), 0u);
}

std::int32_t savedValue(const fs::path& dir, const char* key) {
  SaveStore store;
  EXPECT_TRUE(store.open(dir));
  return store.get(key);
}

bool corruptFileBeside(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("save.db.corrupt-", 0) == 0) return true;
  return false;
}

// ---- the merge rule ------------------------------------------------------------------------

struct MergeCase {
  const char* name;
  SaveKeyKind kind;
  std::int32_t file, base, session, merged;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class SaveMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SaveMerge, KeepsTheProgressOfBothSides) {
  const MergeCase& c = GetParam();
  EXPECT_EQ(platform::mergeSavedValue(c.kind, c.file, c.base, c.session), c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    SaveStore, SaveMerge,
    ::testing::Values(
        MergeCase{"LevelsInTheFileAreNotLowered", SaveKeyKind::GrowsOnly, 4, 0, 2, 4},
        MergeCase{"LevelsOpenedThisSessionStayOpen", SaveKeyKind::GrowsOnly, 4, 0, 7, 7},
        MergeCase{"NegativeCountersStillTakeTheLarger", SaveKeyKind::GrowsOnly, -3, 0, -5, -3},
        MergeCase{"CoinsEarnedWithoutTheFileAreAdded", SaveKeyKind::Balance, 4143, 0, 1381, 5524},
        MergeCase{"CoinsSpentFromWhatWasReadAreTakenOff", SaveKeyKind::Balance, 500, 500, 200, 200},
        MergeCase{"AnotherWritersEarningsSurviveOurSpending", SaveKeyKind::Balance, 900, 500, 200,
                  600},
        MergeCase{"SpendingBeyondTheFilesPurseEmptiesIt", SaveKeyKind::Balance, 100, 500, 0, 0},
        MergeCase{"APurseNearTheLimitDoesNotWrap", SaveKeyKind::Balance, kMax - 10, 0, 50, kMax},
        MergeCase{"ADebtGoesNoDeeperThanEitherSideShowed", SaveKeyKind::Balance, kMin + 5, 0, -10,
                  kMin + 5},
        MergeCase{"ASettingTakesTheSessionsChoice", SaveKeyKind::Setting, 1, 1, 0, 0},
        MergeCase{"ASettingChangedBackStillWins", SaveKeyKind::Setting, 3, 2, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a file that could not be read at start ------------------------------------------------

// The game's own keys, as the probe found them lost: levels 4 -> 2, coins 4,143 -> 1,381,
// pickups 10 -> 3. The file is held by another program while the store opens and the session
// plays; once it lets go, the store reads the file and merges instead of writing over it.
const std::vector<std::pair<std::string, int>> kRealProgress = {
    {"levels", 4}, {"coins", 4143}, {"Diamonds", 10}, {"car2", 1}, {"control", 1}, {"Popup", 3}};

void playASessionFromNothing(SaveStore& store) {
  store.set("levels", 2);
  store.set("coins", 1381);
  store.set("Diamonds", 3);
  store.set("control", 0);  // a setting the player changed in this session
  store.commitFrame();
}

void expectMergedProgress(const fs::path& dir) {
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(dir));
  EXPECT_EQ(reopened.get("levels"), 4);
  EXPECT_EQ(reopened.get("coins"), 4143 + 1381);
  EXPECT_EQ(reopened.get("Diamonds"), 10);
  EXPECT_EQ(reopened.get("car2"), 1) << "a key the session never touched";
  EXPECT_EQ(reopened.get("Popup"), 3) << "a key the session never touched";
  EXPECT_EQ(reopened.get("control"), 0) << "the session's own choice";
}

TEST(SaveStoreLateRead, AFileLockedAtStartIsMergedWhenItIsReleased) {
  TempDir d;
  makeSave(d.path(), kRealProgress);
  auto holder = std::make_unique<Sql>(d.path() / "save.db");
  holder->exec("PRAGMA locking_mode=EXCLUSIVE");
  holder->exec("BEGIN EXCLUSIVE");

  Lines lines;
  SaveStore store;
  store.setKeyKinds(saveKeyKind);
  EXPECT_FALSE(store.open(d.path(), lines.reporter()));
  EXPECT_EQ(store.get("coins"), 0) << "nothing could be read";
  playASessionFromNothing(store);
  EXPECT_TRUE(store.hasPendingWrites());

  holder.reset();  // the other program lets go; the exit retries at once
  EXPECT_EQ(store.close(), 0u);
  EXPECT_EQ(lines.lines.size(), 2u) << lines.all();
  EXPECT_NE(lines.all().find("can be read now; this session's progress was added"),
            std::string::npos)
      << lines.all();
  expectMergedProgress(d.path());
  EXPECT_FALSE(corruptFileBeside(d.path()));
}

// The same, when the write-ahead log is what cannot be opened (a directory in its place).
TEST(SaveStoreLateRead, AnUnusableLogAtStartIsMergedOnceTheLogCanBeUsed) {
  TempDir d;
  makeSave(d.path(), kRealProgress);
  const fs::path wal = d.path() / "save.db-wal";
  fs::create_directory(wal);

  Lines lines;
  SaveStore store;
  store.setKeyKinds(saveKeyKind);
  store.open(d.path(), lines.reporter());
  ASSERT_FALSE(lines.lines.empty());
  EXPECT_NE(lines.lines[0].find("cannot be written now"), std::string::npos) << lines.all();
  EXPECT_EQ(store.get("levels"), 0) << "nothing could be read";
  playASessionFromNothing(store);
  EXPECT_FALSE(corruptFileBeside(d.path())) << lines.all();

  fs::remove(wal);
  EXPECT_EQ(store.close(), 0u) << lines.all();
  expectMergedProgress(d.path());
}

// A file that never becomes usable is left as it was and the session's changes are counted.
TEST(SaveStoreLateRead, AFileThatStaysLockedIsNeverWrittenAndTheChangesAreCounted) {
  TempDir d;
  makeSave(d.path(), kRealProgress);
  Sql holder(d.path() / "save.db");
  holder.exec("PRAGMA locking_mode=EXCLUSIVE");
  holder.exec("BEGIN EXCLUSIVE");
  Lines lines;
  {
    SaveStore store;
    store.setKeyKinds(saveKeyKind);
    store.open(d.path(), lines.reporter());
    playASessionFromNothing(store);
    EXPECT_EQ(store.close(std::chrono::milliseconds(0)), 4u);
  }
  holder.exec("COMMIT");
  EXPECT_EQ(holder.column("SELECT value FROM prefs WHERE key = 'coins'"),
            std::vector<std::string>{"4143"});
  EXPECT_EQ(holder.column("SELECT value FROM prefs WHERE key = 'levels'"),
            std::vector<std::string>{"4"});
}

// ---- one game per folder -------------------------------------------------------------------

TEST(SaveStoreOneGame, ASecondStoreOnTheFolderPlaysUnsavedAndNeverWritesTheFile) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the browser build's file locks are no-ops: one page, one game";
#endif
  TempDir d;
  makeSave(d.path(), kRealProgress);
  SaveStore first;
  ASSERT_TRUE(first.open(d.path()));
  first.set("coins", 5000);
  first.commitFrame();

  Lines lines;
  {
    SaveStore second;
    EXPECT_FALSE(second.open(d.path(), lines.reporter()));
    EXPECT_TRUE(second.heldByAnotherGame());
    ASSERT_EQ(lines.lines.size(), 1u) << lines.all();
    EXPECT_NE(lines.lines[0].find("another game is using the save in " + d.path().string()),
              std::string::npos)
        << lines.all();
    second.set("coins", 1);
    second.set("levels", 1);
    second.commitFrame();
    EXPECT_EQ(second.close(), 0u) << "the player was told at the start";
  }
  first.set("Diamonds", 11);
  EXPECT_EQ(first.close(), 0u);
  EXPECT_EQ(savedValue(d.path(), "coins"), 5000);
  EXPECT_EQ(savedValue(d.path(), "levels"), 4);
  EXPECT_EQ(savedValue(d.path(), "Diamonds"), 11);
}

// The lock goes with the store that held it, so the next game can use the save.
TEST(SaveStoreOneGame, TheFolderIsFreeAgainOnceTheFirstStoreCloses) {
  TempDir d;
  {
    SaveStore first;
    ASSERT_TRUE(first.open(d.path()));
    first.set("coins", 9);
  }
  Lines lines;
  SaveStore next;
  EXPECT_TRUE(next.open(d.path(), lines.reporter())) << lines.all();
  EXPECT_FALSE(next.heldByAnotherGame());
  EXPECT_EQ(next.get("coins"), 9);
}

// ---- rows mended in place ------------------------------------------------------------------

struct OddRow {
  const char* name;
  const char* sql;       // run on a healthy save holding coins = 12 and control = 1
  const char* saidPart;  // the player's line mentions this
  const char* checkSql;  // a query on the file after the start
  std::vector<std::string> afterwards;
  std::int32_t storeReads;  // what get("odd") returns after the start
};

void PrintTo(const OddRow& r, std::ostream* os) { *os << r.name; }

class MendedInPlace : public ::testing::TestWithParam<OddRow> {};

TEST_P(MendedInPlace, KeepsEveryOtherValueAndSaysWhatChanged) {
  const OddRow& row = GetParam();
  TempDir d;
  makeSave(d.path(), {{"coins", 12}, {"control", 1}});
  Sql(d.path() / "save.db").exec(row.sql);

  Lines lines;
  {
    SaveStore store;
    ASSERT_TRUE(store.open(d.path(), lines.reporter()));
    ASSERT_EQ(lines.lines.size(), 1u) << lines.all();
    EXPECT_NE(lines.lines[0].find("mended " + (d.path() / "save.db").string()), std::string::npos)
        << lines.all();
    EXPECT_NE(lines.lines[0].find(row.saidPart), std::string::npos) << lines.all();
    EXPECT_EQ(store.get("coins"), 12);
    EXPECT_EQ(store.get("control"), 1);
    EXPECT_EQ(store.get("odd"), row.storeReads);
    store.set("coins", 13);  // and the mended file takes writes
  }
  EXPECT_FALSE(corruptFileBeside(d.path()));
  EXPECT_EQ(Sql(d.path() / "save.db").column(row.checkSql), row.afterwards);
  Lines again;
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(d.path(), again.reporter()));
  EXPECT_TRUE(again.lines.empty()) << again.all();
  EXPECT_EQ(reopened.get("coins"), 13);
}

INSTANTIATE_TEST_SUITE_P(
    SaveStore, MendedInPlace,
    ::testing::Values(
        OddRow{"ValueOf2To31IsClamped",
               "INSERT INTO prefs VALUES('odd', 2147483648)",
               "clamped \"odd\" to 2147483647",
               "SELECT value FROM prefs WHERE key = 'odd'",
               {"2147483647"},
               kMax},
        OddRow{"ValueBelow32BitsIsClamped",
               "INSERT INTO prefs VALUES('odd', -5000000000)",
               "clamped \"odd\" to -2147483648",
               "SELECT value FROM prefs WHERE key = 'odd'",
               {"-2147483648"},
               kMin},
        OddRow{"TextValueIsDropped",
               "INSERT INTO prefs VALUES('odd', 'Ada')",
               "dropped \"odd\"",
               "SELECT count(*) FROM prefs WHERE key = 'odd'",
               {"0"},
               0},
        OddRow{"FractionIsDropped",
               "INSERT INTO prefs VALUES('odd', 2.5)",
               "dropped \"odd\"",
               "SELECT count(*) FROM prefs WHERE key = 'odd'",
               {"0"},
               0},
        OddRow{"ExtraIndexIsDropped",
               "CREATE INDEX by_value ON prefs(value)",
               "dropped the index \"by_value\"",
               "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL",
               {"0"},
               0},
        // A unique index would make a later write of an equal value fail: dropping it is what
        // lets the game go on writing.
        OddRow{"UniqueIndexWithAnAwkwardNameIsDropped",
               "CREATE UNIQUE INDEX \"one \"\"per\"\" value\" ON prefs(value)",
               "dropped the index \"one \"per\" value\"",
               "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL",
               {"0"},
               0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
