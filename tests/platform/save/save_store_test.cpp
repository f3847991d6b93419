// SPDX-License-Identifier: MIT
// Tests for the save store: what survives a restart, a killed process and a damaged file, and
// what happens when a frame's commit cannot be written.
#include "platform/save/save_store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::SaveStore;

// ---- helpers -----------------------------------------------------------------------------

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    std::random_device entropy;
    root_ =
        fs::temp_directory_path() / ("sd-save-test-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(counter++) + "-" + std::to_string(entropy()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path file() const { return root_ / "save.db"; }

  fs::path root_;
};

struct Messages {
  std::vector<std::string> lines;
  SaveStore::Reporter reporter() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
  std::size_t containing(std::string_view text) const {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
};

// Built by appending: GCC 12 at -O3 misreports "literal" + std::to_string(n) under -Wrestrict.
std::string numbered(std::string_view prefix, long long n) {
  std::string out(prefix);
  out += std::to_string(n);
  return out;
}

fs::path with(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xff);
  return out;
}

// What is at a path, in enough detail to tell whether it was kept intact when moved, and short
// enough to read in a failure message.
std::string describe(const fs::path& p) {
  std::error_code ec;
  auto status = fs::symlink_status(p, ec);
  if (!fs::exists(status)) return "missing";
  if (fs::is_regular_file(status)) {
    const std::string bytes = readBytes(p);
    return "file of " + std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes));
  }
  if (fs::is_fifo(status)) return "fifo";
  if (fs::is_directory(status)) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(p)) {
      entries.push_back(entry.path().filename().string() + "=" + describe(entry.path()));
    }
    std::sort(entries.begin(), entries.end());
    std::string out = "dir:";
    for (const auto& e : entries) out += e + ";";
    return out;
  }
  return "other";
}

std::vector<fs::path> corruptFiles(const fs::path& dir) {
  static const std::regex name(R"(save\.db\.corrupt-[0-9]{8}-[0-9]{6}(-[0-9]+)?)");
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (std::regex_match(entry.path().filename().string(), name)) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string utcStamp(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// A direct connection to the file, for building odd files and looking behind the store's back.
class RawDb {
 public:
  explicit RawDb(const fs::path& p) {
    if (sqlite3_open_v2(p.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << p << ": " << sqlite3_errmsg(db_);
    }
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    }
    sqlite3_free(error);
  }

  // Every row of a query, columns joined by '|'.
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        if (i) row += "|";
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      out.push_back(row);
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// ---- in memory ---------------------------------------------------------------------------

TEST(SaveStoreInMemory, ReadsSeeWritesAtOnceAndCommitHasNothingToWrite) {
  SaveStore store;
  store.openInMemory();
  EXPECT_EQ(store.get("never.set"), 0);
  store.set("coins", 250);
  EXPECT_EQ(store.get("coins"), 250);
  EXPECT_TRUE(store.hasPendingWrites());
  store.commitFrame();
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(store.get("coins"), 250);
  EXPECT_TRUE(store.file().empty());
}

// ---- a real file ---------------------------------------------------------------------------

using SaveStoreFile = TempDirTest;

TEST_F(SaveStoreFile, CreatesMissingFoldersAndAWalDatabaseWithThePrefsAndRunTables) {
  const fs::path dir = root_ / "deep" / "er" / "stuntdrive";
  Messages messages;
  {
    SaveStore store;
    ASSERT_TRUE(store.open(dir, messages.reporter()));
    EXPECT_EQ(store.file(), dir / "save.db");
    EXPECT_EQ(store.get("missing"), 0);
  }
  EXPECT_TRUE(messages.lines.empty());
  RawDb raw(dir / "save.db");
  EXPECT_EQ(raw.rows("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"ghosts", "prefs", "runs", "stunts"}));
  EXPECT_EQ(raw.rows("PRAGMA user_version"), std::vector<std::string>{"2"});
  EXPECT_EQ(raw.rows("SELECT name, upper(type), \"notnull\", pk FROM pragma_table_info('prefs')"),
            (std::vector<std::string>{"key|TEXT|1|1", "value|INTEGER|1|0"}));
  EXPECT_EQ(raw.rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(SaveStoreFile, ValuesAndAwkwardKeysRoundTripThroughAReopen) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"zero", 0},
      {"one", 1},
      {"minus.one", -1},
      {"int32.min", std::numeric_limits<std::int32_t>::min()},
      {"int32.max", std::numeric_limits<std::int32_t>::max()},
      {"", 17},
      {"key with spaces", 3},
      {"it's quoted \"twice\"", 4},
      {"x'); DELETE FROM prefs; --", 5},
      {"garage.\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", 6},
      {std::string("embedded\0nul", 12), 7},
      {std::string(300, 'k'), 8},
  };
  {
    SaveStore store;
    ASSERT_TRUE(store.open(root_));
    for (const auto& [key, value] : cases) store.set(key, value);
    store.commitFrame();
    EXPECT_FALSE(store.hasPendingWrites());
  }
  SaveStore reopened;
  Messages messages;
  ASSERT_TRUE(reopened.open(root_, messages.reporter()));
  EXPECT_TRUE(messages.lines.empty());
  for (const auto& [key, value] : cases) EXPECT_EQ(reopened.get(key), value) << "key " << key;
  EXPECT_EQ(reopened.get("embedded"), 0);
  EXPECT_EQ(RawDb(file()).rows("SELECT count(*) FROM prefs"),
            std::vector<std::string>{std::to_string(std::size(cases))});
}

TEST_F(SaveStoreFile, LaterFramesOverwriteEarlierOnesInPlace) {
  {
    SaveStore store;
    ASSERT_TRUE(store.open(root_));
    store.set("car.owned", 1);
    store.set("coins", 900);
    store.commitFrame();
    store.set("coins", 400);
    store.set("coins", 150);  // the last write in a frame wins
    store.commitFrame();
  }
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(root_));
  EXPECT_EQ(reopened.get("coins"), 150);
  EXPECT_EQ(reopened.get("car.owned"), 1);
  EXPECT_EQ(RawDb(file()).rows("SELECT key, value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"car.owned|1", "coins|150"}));
}

TEST_F(SaveStoreFile, DestructorCommitsWhatIsStillQueued) {
  {
    SaveStore store;
    ASSERT_TRUE(store.open(root_));
    store.set("best.lap.ms", 61234);
  }
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(root_));
  EXPECT_EQ(reopened.get("best.lap.ms"), 61234);
}

// Another copy of the game holding the write lock must not make idle frames fail: a frame with
// nothing new runs no SQL at all.
TEST_F(SaveStoreFile, IdleFramesTouchNothingEvenWhileTheFileIsLocked) {
  Messages messages;
  SaveStore store;
  ASSERT_TRUE(store.open(root_, messages.reporter()));
  store.set("coins", 10);
  store.commitFrame();
  RawDb other(file());
  other.exec("BEGIN IMMEDIATE");
  store.commitFrame();
  store.set("coins", 10);  // unchanged, so nothing to write
  EXPECT_FALSE(store.hasPendingWrites());
  store.commitFrame();
  other.exec("ROLLBACK");
  EXPECT_TRUE(messages.lines.empty()) << messages.lines.front();
}

// The session's changes are still counted as lost at the end, so the run can say so.
TEST_F(SaveStoreFile, AFolderThatCannotBeCreatedLeavesAWorkingStoreInMemory) {
  const fs::path blocker = root_ / "not-a-folder";
  writeBytes(blocker, "a plain file where the save folder should go");
  Messages messages;
  SaveStore store;
  EXPECT_FALSE(store.open(blocker / "stuntdrive", messages.reporter()));
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find(blocker.string()), std::string::npos) << messages.lines[0];
  store.set("coins", 5);
  EXPECT_EQ(store.get("coins"), 5);
  store.commitFrame();
  EXPECT_TRUE(store.hasPendingWrites());
  EXPECT_EQ(store.close(std::chrono::milliseconds(0)), 1u);
  EXPECT_EQ(messages.containing("1 changed value(s) could not be written"), 1u)
      << messages.lines.back();
  EXPECT_EQ(readBytes(blocker), "a plain file where the save folder should go");
}

// A frame that cannot be written stays queued whole; the player hears about it once, and again
// only after writing had recovered and then failed anew.
struct Obstacle {
  const char* name;
  std::function<void(RawDb&)> raise;
  std::function<void(RawDb&)> lift;
};

void PrintTo(const Obstacle& o, std::ostream* os) { *os << o.name; }

class CommitFailure : public TempDirTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(CommitFailure, KeepsTheWholeFrameQueuedAndReportsOnce) {
  Messages messages;
  SaveStore store;
  ASSERT_TRUE(store.open(root_, messages.reporter()));
  // The browser build copies the file to its storage on this call: only a frame that landed
  // may cause one.
  int landed = 0;
  store.afterCommit = [&landed] { ++landed; };
  RawDb other(file());
  GetParam().raise(other);

  for (int i = 1; i <= 5; ++i) store.set(numbered("k", i), 99 + i);
  store.commitFrame();
  EXPECT_TRUE(store.hasPendingWrites());
  EXPECT_EQ(store.get("k4"), 103);
  store.commitFrame();
  EXPECT_TRUE(store.hasPendingWrites());
  EXPECT_EQ(messages.containing("could not write"), 1u);
  EXPECT_EQ(messages.containing(file().string()), messages.lines.size());
  EXPECT_EQ(other.rows("SELECT count(*) FROM prefs"), std::vector<std::string>{"0"})
      << "half a frame landed";
  EXPECT_EQ(landed, 0);

  GetParam().lift(other);
  store.commitFrame();
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(other.rows("SELECT key, value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"k1|100", "k2|101", "k3|102", "k4|103", "k5|104"}));
  EXPECT_EQ(landed, 1);
  store.commitFrame();
  EXPECT_EQ(landed, 1) << "a frame with nothing to write wrote nothing";

  GetParam().raise(other);
  for (int i = 6; i <= 10; ++i) store.set(numbered("k", i), i);
  store.commitFrame();
  EXPECT_TRUE(store.hasPendingWrites());
  EXPECT_EQ(messages.containing("could not write"), 2u) << "a new failure after a success is news";
  GetParam().lift(other);
}

INSTANTIATE_TEST_SUITE_P(
    SaveStoreFile, CommitFailure,
    ::testing::Values(
        // Root ignores permission bits, so these obstacles come from SQLite itself.
        Obstacle{"WriteLockHeldElsewhere", [](RawDb& db) { db.exec("BEGIN IMMEDIATE"); },
                 [](RawDb& db) { db.exec("ROLLBACK"); }},
        Obstacle{"FourthNewRowOfAFrameRefused",
                 [](RawDb& db) {
                   db.exec(
                       "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN (SELECT count(*) FROM "
                       "prefs) % 5 >= 3 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
                 },
                 [](RawDb& db) { db.exec("DROP TRIGGER refuse"); }}),
    [](const ::testing::TestParamInfo<Obstacle>& info) { return std::string(info.param.name); });

// ---- damaged files ----------------------------------------------------------------------------

struct BadFile {
  const char* name;
  std::function<void(const fs::path& file)> make;
  const char* reasonMentions = "";  // where the player can be told plainly what is wrong
};

void makeRealSave(const fs::path& file, int keys) {
  SaveStore store;
  ASSERT_TRUE(store.open(file.parent_path()));
  for (int i = 0; i < keys; ++i) store.set(numbered("career.event.", i) + std::string(40, 'x'), i);
  store.commitFrame();
}

// Where the key index's top page starts in the file, and how long a page is.
std::pair<std::streamoff, std::size_t> keyIndexRootPage(const fs::path& file) {
  RawDb raw(file);
  const long long page = std::stoll(
      raw.rows("SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1'").at(0));
  const long long pageSize = std::stoll(raw.rows("PRAGMA page_size").at(0));
  return {(page - 1) * pageSize, static_cast<std::size_t>(pageSize)};
}

// Damage that a plain read of every row never meets: the key index behind the table.
void zeroKeyIndexRoot(const fs::path& file) {
  const auto [offset, pageSize] = keyIndexRootPage(file);
  std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(offset);
  io << std::string(pageSize, '\0');
}

void makeSqlite(const fs::path& file, const std::string& sql) {
  RawDb raw(file);
  raw.exec(sql);
}

// A save whose key index points at rows that are not there, made by rewriting the row numbers
// in the index's cells: every page stays well formed, so the quick check passes, but a write of
// an existing key looks up a row that is missing and fails as malformed.
void pointKeyIndexAtMissingRows(const fs::path& file) {
  const auto [offset, pageSize] = keyIndexRootPage(file);
  std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
  std::string bytes(pageSize, '\0');
  io.seekg(offset);
  io.read(bytes.data(), static_cast<std::streamsize>(pageSize));
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes.at(i)); };
  ASSERT_EQ(at(0), 0x0a) << "the index fits one leaf page";
  const std::size_t cells = at(3) << 8 | at(4);
  ASSERT_GT(cells, 0u);
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t cell = at(8 + 2 * i) << 8 | at(9 + 2 * i);
    const std::size_t payload = at(cell);  // short keys: a one-byte length
    ASSERT_LT(payload, 128u);
    const std::size_t headerBytes = at(cell + 1);
    ASSERT_EQ(at(cell + headerBytes), 1) << "the row number is one byte";
    bytes[cell + payload] = static_cast<char>(100 + i);  // rows 100 and up do not exist
  }
  io.seekp(offset);
  io.write(bytes.data(), static_cast<std::streamsize>(pageSize));
}

// Row numbers from 10, so each is stored in one byte (0 and 1 take none).
constexpr const char* kSmallSave =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "INSERT INTO prefs(rowid, key, value) VALUES(10, 'coins', 120), (11, 'control', 1),"
    "(12, 'Car2', 1)";

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class DamagedSave : public TempDirTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DamagedSave, IsMovedAsideIntactAndAFreshSaveWorks) {
  GetParam().make(file());
  ASSERT_FALSE(HasFatalFailure()) << "could not build the damaged file";
  const std::string original = describe(file());
  const std::string originalWal = describe(with(file(), "-wal"));
  ASSERT_NE(original, "missing");

  Messages messages;
  {
    SaveStore store;
    ASSERT_TRUE(store.open(root_, messages.reporter()));
    ASSERT_EQ(messages.lines.size(), 1u);
    const auto aside = corruptFiles(root_);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(messages.lines[0].find(file().string() + " "), std::string::npos)
        << messages.lines[0];
    EXPECT_NE(messages.lines[0].find(aside[0].string()), std::string::npos) << messages.lines[0];
    EXPECT_NE(messages.lines[0].find(GetParam().reasonMentions), std::string::npos)
        << messages.lines[0];
    EXPECT_EQ(describe(aside[0]), original);
    if (originalWal != "missing") {
      EXPECT_EQ(describe(with(aside[0], "-wal")), originalWal);
      EXPECT_NE(describe(with(file(), "-wal")), originalWal);
    }
    EXPECT_EQ(store.get("coins"), 0) << "read from the damaged file";
    store.set("coins", 77);
    store.commitFrame();
    EXPECT_FALSE(store.hasPendingWrites());
  }

  Messages again;
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(root_, again.reporter()));
  EXPECT_TRUE(again.lines.empty()) << again.lines.front();
  EXPECT_EQ(reopened.get("coins"), 77);
  EXPECT_EQ(corruptFiles(root_).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SaveStoreFile, DamagedSave,
    ::testing::Values(
        BadFile{"RandomBytes", [](const fs::path& f) { writeBytes(f, randomBytes(8192, 1)); }},
        BadFile{"ShortText", [](const fs::path& f) { writeBytes(f, "coins=9000\n"); }},
        BadFile{"RandomBytesWithLeftoverWal",
                [](const fs::path& f) {
                  writeBytes(f, randomBytes(4096, 2));
                  writeBytes(with(f, "-wal"), randomBytes(5000, 3));
                }},
        BadFile{"CutInsideTheHeader",
                [](const fs::path& f) {
                  makeRealSave(f, 3);
                  fs::resize_file(f, 50);
                }},
        BadFile{"CutInHalf",
                [](const fs::path& f) {
                  makeRealSave(f, 400);
                  ASSERT_FALSE(fs::exists(with(f, "-wal")));
                  fs::resize_file(f, fs::file_size(f) / 2);
                }},
        BadFile{"KeyIndexDamaged",
                [](const fs::path& f) {
                  makeRealSave(f, 400);
                  zeroKeyIndexRoot(f);
                }},
        BadFile{"ValueColumnIsText",
                [](const fs::path& f) {
                  makeSqlite(
                      f,
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                      "INSERT INTO prefs VALUES('coins', '12')");
                }},
        BadFile{"NoPrimaryKey",
                [](const fs::path& f) {
                  makeSqlite(f,
                             "CREATE TABLE prefs(key TEXT NOT NULL, value INTEGER NOT NULL);"
                             "INSERT INTO prefs VALUES('coins', 12)");
                }},
        BadFile{
            "ExtraColumn",
            [](const fs::path& f) {
              makeSqlite(
                  f,
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, note);"
                  "INSERT INTO prefs VALUES('coins', 12, 'x')");
            }},
        BadFile{"RenamedColumns",
                [](const fs::path& f) {
                  makeSqlite(
                      f,
                      "CREATE TABLE prefs(name TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL);"
                      "INSERT INTO prefs VALUES('coins', 12)");
                }},
        BadFile{"PrefsIsAView",
                [](const fs::path& f) {
                  makeSqlite(
                      f,
                      "CREATE TABLE t(key TEXT, value INTEGER); INSERT INTO t VALUES('coins', 12);"
                      "CREATE VIEW prefs AS SELECT key, value FROM t");
                }},
        BadFile{"KeyIndexPointsAtMissingRows",
                [](const fs::path& f) {
                  makeSqlite(f, kSmallSave);
                  pointKeyIndexAtMissingRows(f);
                },
                "integrity check failed"},
        BadFile{"ForeignDatabase",
                [](const fs::path& f) {
                  makeSqlite(f,
                             "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                             "INSERT INTO notes VALUES(1, 'not a save')");
                },
                "table \"notes\""},
        BadFile{"ForeignTableBesideOurs",
                [](const fs::path& f) {
                  makeSqlite(f, std::string(kSmallSave) + "; CREATE TABLE extra(x)");
                },
                "table \"extra\""},
        BadFile{"TriggerThatRewritesValues",
                [](const fs::path& f) {
                  makeSqlite(f, std::string(kSmallSave) +
                                    "; CREATE TRIGGER zero AFTER UPDATE ON prefs "
                                    "BEGIN UPDATE prefs SET value = 0; END");
                },
                "trigger \"zero\""},
        BadFile{"ViewBesideOurs",
                [](const fs::path& f) {
                  makeSqlite(f,
                             std::string(kSmallSave) + "; CREATE VIEW rich AS SELECT * FROM prefs");
                },
                "view \"rich\""},
        BadFile{"KeysCompareWithoutCase",
                [](const fs::path& f) {
                  makeSqlite(f,
                             "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL COLLATE NOCASE, "
                             "value INTEGER NOT NULL)");
                },
                "prefs table is not the game's"},
        BadFile{"DirectoryInItsPlace",
                [](const fs::path& f) {
                  fs::create_directory(f);
                  writeBytes(f / "keep-me.txt", "still here");
                },
                "directory"},
        BadFile{"NamedPipeInItsPlace",
                [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// SQLite treats a zero-length file as a database with no tables. Nothing can have been saved in
// it, so there is nothing to rescue and no reason to alarm the player: it is simply used.
TEST_F(SaveStoreFile, AnEmptyFileIsUsedAsANewSave) {
  writeBytes(file(), "");
  Messages messages;
  {
    SaveStore store;
    ASSERT_TRUE(store.open(root_, messages.reporter()));
    store.set("coins", 3);
    store.commitFrame();
  }
  EXPECT_TRUE(messages.lines.empty()) << messages.lines.front();
  EXPECT_TRUE(corruptFiles(root_).empty());
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(root_));
  EXPECT_EQ(reopened.get("coins"), 3);
}

// A -wal left behind by a deleted save must not be replayed into the new one.
TEST_F(SaveStoreFile, AWalLeftWithoutItsDatabaseIsNotReplayed) {
  {
    SaveStore store;
    ASSERT_TRUE(store.open(root_));
    for (int i = 0; i < 50; ++i) store.set(numbered("old.", i), i + 1);
    store.commitFrame();
    ASSERT_TRUE(fs::exists(with(file(), "-wal")));
    fs::copy_file(with(file(), "-wal"), root_ / "wal-copy");
  }
  fs::remove(file());
  fs::rename(root_ / "wal-copy", with(file(), "-wal"));

  Messages messages;
  {
    SaveStore store;
    ASSERT_TRUE(store.open(root_, messages.reporter()));
    EXPECT_EQ(store.get("old.0"), 0);
    store.set("new", 1);
    store.commitFrame();
  }
  EXPECT_TRUE(messages.lines.empty()) << messages.lines.front();
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(root_));
  EXPECT_EQ(reopened.get("new"), 1);
  EXPECT_EQ(reopened.get("old.1"), 0);
}

// The moved-aside name carries the UTC time, and a name already taken (an earlier rescue in the
// same second) is never overwritten. The decoys cover the next seconds so the clash is certain,
// and a local time zone far from UTC makes a local-time name miss them all.
TEST_F(SaveStoreFile, MovedAsideNamesUseUtcAndNeverOverwrite) {
  const char* oldTz = std::getenv("TZ");
  const std::optional<std::string> savedTz =
      oldTz ? std::optional<std::string>(oldTz) : std::nullopt;
  ::setenv("TZ", "XST-09:30", 1);
  ::tzset();

  const std::time_t start = std::time(nullptr);
  std::vector<std::pair<fs::path, std::string>> decoys;
  for (std::time_t t = start; t <= start + 10; ++t) {
    fs::path name = root_ / ("save.db.corrupt-" + utcStamp(t));
    decoys.emplace_back(name, numbered("earlier rescue ", t));
    writeBytes(name, decoys.back().second);
  }
  const std::string garbage = randomBytes(3000, 4);
  writeBytes(file(), garbage);

  Messages messages;
  SaveStore store;
  EXPECT_TRUE(store.open(root_, messages.reporter()));
  const std::time_t end = std::time(nullptr);

  if (savedTz) {
    ::setenv("TZ", savedTz->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();

  ASSERT_LE(end, start + 10) << "opening took too long for the decoys to cover it";
  for (const auto& [name, bytes] : decoys) EXPECT_EQ(readBytes(name), bytes) << name;
  const auto aside = corruptFiles(root_);
  ASSERT_EQ(aside.size(), decoys.size() + 1);
  std::vector<fs::path> added;
  for (const auto& p : aside) {
    if (std::none_of(decoys.begin(), decoys.end(), [&](const auto& d) { return d.first == p; }))
      added.push_back(p);
  }
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(readBytes(added[0]), garbage);
  bool fromTheClock = false;
  for (std::time_t t = start; t <= end; ++t) {
    const std::string prefix = (root_ / ("save.db.corrupt-" + utcStamp(t) + "-")).string();
    fromTheClock = fromTheClock || added[0].string().rfind(prefix, 0) == 0;
  }
  EXPECT_TRUE(fromTheClock) << added[0];
}

// ---- files that cannot be used for now ---------------------------------------------------------

// The store waits this long between attempts to use a file again during play.
constexpr auto kRetryWait = std::chrono::milliseconds(600);

// A small tmpfs of its own, for a disk that fills up or turns read-only under the store.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : path_(where) {
    fs::create_directories(path_);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=512k") != 0) {
      why_ = std::string("cannot mount a tmpfs here (") + std::strerror(errno) +
             "); this needs root or CAP_SYS_ADMIN";
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const fs::path& path() const { return path_; }

  // Takes every free block, so the next write of any file fails with "disk full".
  void fill() {
    std::ofstream out(path_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
  }
  void freeUp() { fs::remove(path_ / "filler"); }
  void readOnly(bool on) {
    ASSERT_EQ(
        ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0), "size=512k"), 0)
        << std::strerror(errno);
  }

 private:
  fs::path path_;
  bool mounted_ = false;
  std::string why_;
};

void makeSave(const fs::path& dir, const std::vector<std::pair<std::string, int>>& values) {
  SaveStore store;
  ASSERT_TRUE(store.open(dir));
  for (const auto& [key, value] : values) store.set(key, value);
  ASSERT_EQ(store.close(), 0u);
}

const std::vector<std::pair<std::string, int>> kProgress = {
    {"coins", 120}, {"control", 1}, {"Car2", 1}, {"Level5", 1}};

using SaveStorePassing = TempDirTest;

// Start-up on a full disk: the file is healthy and must stay. Play goes on, the player is told
// once, and the frame is written as soon as there is room, with the file's other values intact.
TEST_F(SaveStorePassing, AFullDiskAtStartKeepsTheFileAndWritesOnceThereIsRoom) {
  SmallDisk disk(root_ / "disk");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const fs::path dir = disk.path() / "data";
  makeSave(dir, kProgress);
  const std::string before = describe(dir / "save.db");
  disk.fill();

  Messages messages;
  SaveStore store;
  store.open(dir, messages.reporter());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find((dir / "save.db").string() + " cannot be written now"),
            std::string::npos)
      << messages.lines[0];
  EXPECT_TRUE(corruptFiles(dir).empty()) << "a healthy file was moved aside";
  EXPECT_EQ(describe(dir / "save.db"), before);
  store.set("coins", 125);
  for (int frame = 0; frame < 3; ++frame) store.commitFrame();
  EXPECT_TRUE(store.hasPendingWrites());
  EXPECT_EQ(messages.lines.size(), 1u) << "said more than once: " << messages.lines.back();

  disk.freeUp();
  std::this_thread::sleep_for(kRetryWait);
  store.commitFrame();
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(store.get("Level5"), 1) << "the file's values come back once it can be read";
  EXPECT_EQ(store.close(), 0u);

  SaveStore reopened;
  ASSERT_TRUE(reopened.open(dir));
  EXPECT_EQ(reopened.get("coins"), 125);
  for (const auto& [key, value] : kProgress) {
    if (key != "coins") {
      EXPECT_EQ(reopened.get(key), value) << key;
    }
  }
  EXPECT_TRUE(corruptFiles(dir).empty());
}

// The disk fills during play and stays full: commits are held back and retried, and at the end
// the store says how many values are lost, while the file keeps everything written before.
TEST_F(SaveStorePassing, ADiskThatFillsDuringPlayLosesOnlyTheHeldBackValuesAndSaysHowMany) {
  SmallDisk disk(root_ / "disk");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const fs::path dir = disk.path() / "data";
  Messages messages;
  {
    SaveStore store;
    ASSERT_TRUE(store.open(dir, messages.reporter()));
    for (const auto& [key, value] : kProgress) store.set(key, value);
    store.commitFrame();
    ASSERT_FALSE(store.hasPendingWrites());
    disk.fill();
    // Enough new rows that they cannot fit in pages the file already has.
    for (int i = 0; i < 400; ++i) store.set(numbered("lap.", i) + std::string(60, 'x'), i);
    store.set("coins", 900);
    store.commitFrame();
    EXPECT_TRUE(store.hasPendingWrites());
    EXPECT_EQ(store.close(std::chrono::milliseconds(200)), 401u);
  }
  EXPECT_EQ(messages.containing("could not write"), 1u);
  ASSERT_EQ(messages.containing("401 changed value(s) could not be written"), 1u)
      << messages.lines.back();
  disk.freeUp();
  Messages again;
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(dir, again.reporter()));
  EXPECT_TRUE(again.lines.empty()) << again.lines.front();
  for (const auto& [key, value] : kProgress) EXPECT_EQ(reopened.get(key), value) << key;
}

// Read-only for a while (a remounted disk, a locked-down folder): the file stays, play goes on.
TEST_F(SaveStorePassing, AReadOnlyDiskKeepsTheFileAndRetries) {
  SmallDisk disk(root_ / "disk");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const fs::path dir = disk.path() / "data";
  makeSave(dir, kProgress);
  const std::string before = describe(dir / "save.db");
  disk.readOnly(true);
  Messages messages;
  SaveStore store;
  store.open(dir, messages.reporter());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("cannot be written now"), std::string::npos)
      << messages.lines[0];
  store.set("coins", 7);
  store.commitFrame();
  EXPECT_TRUE(store.hasPendingWrites());
  disk.readOnly(false);
  EXPECT_EQ(describe(dir / "save.db"), before);
  std::this_thread::sleep_for(kRetryWait);
  store.commitFrame();
  EXPECT_FALSE(store.hasPendingWrites());
  store.close();
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(dir));
  EXPECT_EQ(reopened.get("coins"), 7);
  EXPECT_EQ(reopened.get("Level5"), 1);
}

// Another program holds the file exclusively for longer than the start-up wait: the store plays
// on from memory, keeps the file, and writes into it once the other program lets go.
TEST_F(SaveStorePassing, AFileHeldExclusivelyAtStartIsKeptAndWrittenLater) {
  makeSave(root_, kProgress);
  auto holder = std::make_unique<RawDb>(file());
  holder->exec("PRAGMA locking_mode=EXCLUSIVE");
  holder->exec("BEGIN EXCLUSIVE");
  Messages messages;
  SaveStore store;
  store.open(root_, messages.reporter());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("cannot be written now (database is locked)"), std::string::npos)
      << messages.lines[0];
  EXPECT_TRUE(corruptFiles(root_).empty());
  store.set("coins", 130);
  store.commitFrame();
  EXPECT_TRUE(store.hasPendingWrites());
  holder.reset();
  std::this_thread::sleep_for(kRetryWait);
  store.commitFrame();
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(store.get("Car2"), 1);
  store.close();
  EXPECT_EQ(
      RawDb(file()).rows("SELECT value FROM prefs WHERE key IN ('coins', 'Car2') ORDER BY key"),
      (std::vector<std::string>{"1", "130"}));
}

// At exit the store waits a little for another process's write lock: one released in time costs
// nothing, one held past the wait costs the held-back values, and the count is reported.
TEST_F(SaveStorePassing, TheExitWaitsAboutASecondForTheWriteLock) {
  makeSave(root_, kProgress);
  for (const bool releasedInTime : {true, false}) {
    SCOPED_TRACE(releasedInTime ? "released in time" : "held past the exit");
    Messages messages;
    SaveStore store;
    ASSERT_TRUE(store.open(root_, messages.reporter()));
    store.set("coins", releasedInTime ? 200 : 300);
    store.set("Level6", releasedInTime ? 1 : 2);
    // The lock is held by a second process, as another copy of the game would.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sqlite3* db = nullptr;
      sqlite3_open(file().c_str(), &db);
      const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == 0;
      char c = locked ? 'L' : 'x';
      (void)!::write(fromChild[1], &c, 1);
      (void)!::read(toChild[0], &c, 1);  // until the parent says so
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(fromChild[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(releasedInTime ? 300 : 1500));
      (void)!::write(toChild[1], "g", 1);
    });
    const auto start = std::chrono::steady_clock::now();
    const std::size_t lost = store.close();
    const auto took = std::chrono::steady_clock::now() - start;
    release.join();
    ::waitpid(child, nullptr, 0);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
    EXPECT_LT(took, std::chrono::milliseconds(1400));
    SaveStore reopened;
    ASSERT_TRUE(reopened.open(root_));
    if (releasedInTime) {
      EXPECT_EQ(lost, 0u);
      EXPECT_EQ(reopened.get("coins"), 200);
    } else {
      EXPECT_GE(took, std::chrono::milliseconds(900));
      EXPECT_EQ(lost, 2u);
      EXPECT_EQ(messages.containing("2 changed value(s) could not be written to " +
                                    file().string() + " and are lost"),
                1u)
          << messages.lines.back();
      EXPECT_EQ(reopened.get("coins"), 200) << "the earlier value is still there";
      EXPECT_EQ(reopened.get("Car2"), 1);
    }
  }
}

// A file that fails a write as malformed in the middle of a session (here its key index, damaged
// behind the store's back) is moved aside, and the fresh file gets every value, not just the
// frame that failed.
TEST_F(SaveStorePassing, AFileDamagedMidSessionIsReplacedByOneWithTheWholeCache) {
  makeSqlite(file(), kSmallSave);
  Messages messages;
  SaveStore store;
  ASSERT_TRUE(store.open(root_, messages.reporter()));
  ASSERT_TRUE(messages.lines.empty());
  store.set("Level2", 1);
  store.runs().offer(4, 1, {41000, {20000}, "drive", 2});  // best runs are values too
  store.commitFrame();
  {
    RawDb other(file());
    other.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  pointKeyIndexAtMissingRows(file());
  ASSERT_FALSE(HasFatalFailure());
  RawDb(file()).exec("INSERT INTO prefs VALUES('touched.by.another', 1)");

  store.set("coins", 150);
  store.commitFrame();
  EXPECT_FALSE(store.hasPendingWrites());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("turned out damaged"), std::string::npos) << messages.lines[0];
  const auto aside = corruptFiles(root_);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(messages.lines[0].find(aside[0].string()), std::string::npos) << messages.lines[0];
  store.set("coins", 160);  // and the new file takes later frames
  store.commitFrame();
  EXPECT_EQ(store.close(), 0u);

  Messages again;
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(root_, again.reporter()));
  EXPECT_TRUE(again.lines.empty()) << again.lines.front();
  EXPECT_EQ(reopened.get("coins"), 160);
  EXPECT_EQ(reopened.get("control"), 1);
  EXPECT_EQ(reopened.get("Car2"), 1);
  EXPECT_EQ(reopened.get("Level2"), 1);
  ASSERT_NE(reopened.runs().best(4, 1), nullptr);
  EXPECT_EQ(reopened.runs().best(4, 1)->timeMs, 41000);
  EXPECT_EQ(reopened.runs().best(4, 1)->ghost, "drive");
}

// Automatic checkpoints are off, so the log only shrinks when the store asks its background
// connection; the exit folds everything in and leaves no log behind.
TEST_F(SaveStorePassing, TheLogIsFoldedInOffTheFrameAndAtExit) {
  SaveStore store;
  ASSERT_TRUE(store.open(root_));
  EXPECT_EQ(RawDb(file()).rows("PRAGMA wal_autocheckpoint"), std::vector<std::string>{"1000"})
      << "a fresh connection's default, for comparison";
  for (int i = 0; i < 1200; ++i) {
    store.set("coins", i);
    store.commitFrame();
  }
  // 1200 commits with the default checkpoint would have folded the log in at 1000 pages; ours
  // asked the background connection at 500 and 1000 commits instead.
  store.checkpoint();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawDb reader(file());
  EXPECT_EQ(reader.rows("SELECT value FROM prefs WHERE key = 'coins'"),
            std::vector<std::string>{"1199"});
  EXPECT_EQ(store.close(), 0u);
  EXPECT_FALSE(fs::exists(with(file(), "-wal")) && fs::file_size(with(file(), "-wal")) > 0)
      << "the exit left a log of " << fs::file_size(with(file(), "-wal")) << " bytes";
}

// ---- other processes ---------------------------------------------------------------------------

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> storage{SAVE_STORE_CHILD};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, SAVE_STORE_CHILD, &actions, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << SAVE_STORE_CHILD;
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line the child printed; nothing at end of output, or (as a failure) after 30 s of
  // silence, so a stuck child cannot hang the test.
  std::optional<std::string> nextLine() {
    for (;;) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      if (out_ < 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 30000) <= 0) {
        ADD_FAILURE() << "child went silent";
        return std::nullopt;
      }
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  void killNow() { ::kill(pid_, SIGKILL); }

  // Raw waitpid status.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

using SaveStoreProcesses = TempDirTest;

TEST_F(SaveStoreProcesses, FramesCommittedByOneProcessAreReadByTheNext) {
  ChildProcess child({"frames", root_.string(), "30"});
  int reported = 0;
  while (auto line = child.nextLine()) reported = std::stoi(*line);
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ASSERT_EQ(reported, 30);

  SaveStore store;
  ASSERT_TRUE(store.open(root_));
  for (const char* key : {"a", "b", "c", "d"}) EXPECT_EQ(store.get(key), 30) << key;
  for (int k = 1; k <= 30; ++k) EXPECT_EQ(store.get(numbered("frame.", k)), k);
}

TEST_F(SaveStoreProcesses, WritesQueuedAtExitAreCommittedByTheDestructor) {
  ChildProcess child({"queued", root_.string(), "garage.slots", "-42"});
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  SaveStore store;
  ASSERT_TRUE(store.open(root_));
  EXPECT_EQ(store.get("garage.slots"), -42);
}

// Killing the writer at several points in a burst: every frame it reported is on disk, and the
// frame it was in the middle of is there whole or not at all.
TEST_F(SaveStoreProcesses, KillDuringABurstLosesNoReportedFrameAndLeavesNoHalfFrame) {
  for (int killAfter : {1, 37, 400, 2500}) {
    SCOPED_TRACE(numbered("killed after ", killAfter) + " reported frames");
    const fs::path dir = root_ / numbered("kill-", killAfter);
    int reported = 0;
    {
      ChildProcess child({"frames", dir.string(), "0"});
      while (reported < killAfter) {
        auto line = child.nextLine();
        ASSERT_TRUE(line.has_value()) << "child stopped early";
        reported = std::stoi(*line);
      }
      child.killNow();
      const int status = child.wait();
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
      while (auto line = child.nextLine()) reported = std::stoi(*line);
    }

    Messages messages;
    SaveStore store;
    ASSERT_TRUE(store.open(dir, messages.reporter()));
    EXPECT_TRUE(messages.lines.empty()) << messages.lines.front();
    const int last = store.get("a");
    EXPECT_GE(last, reported);
    for (const char* key : {"b", "c", "d"}) EXPECT_EQ(store.get(key), last) << key;
    int missing = 0;
    for (int k = 1; k <= last; ++k) missing += store.get(numbered("frame.", k)) != k;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(store.get(numbered("frame.", last + 1)), 0) << "part of the next frame landed";
  }
}

// ---- where saves live ---------------------------------------------------------------------------

struct DataDirCase {
  const char* name;
  const char* xdgDataHome;  // nullptr: unset
  const char* home;
  const char* expected;
};

void PrintTo(const DataDirCase& c, std::ostream* os) { *os << c.name; }

class DefaultDataDir : public ::testing::TestWithParam<DataDirCase> {
 protected:
  void SetUp() override {
    for (auto& [var, saved] : saved_) {
      const char* value = std::getenv(var);
      saved = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (const auto& [var, saved] : saved_) put(var, saved ? saved->c_str() : nullptr);
  }
  static void put(const char* var, const char* value) {
    if (value) {
      ::setenv(var, value, 1);
    } else {
      ::unsetenv(var);
    }
  }

  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"XDG_DATA_HOME", {}},
                                                                  {"HOME", {}}};
};

TEST_P(DefaultDataDir, FollowsTheEnvironment) {
  put("XDG_DATA_HOME", GetParam().xdgDataHome);
  put("HOME", GetParam().home);
  EXPECT_EQ(platform::defaultDataDir(), fs::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    SaveStore, DefaultDataDir,
    ::testing::Values(
        DataDirCase{"XdgWins", "/data/xdg", "/home/pat", "/data/xdg/stuntdrive"},
        DataDirCase{"RelativeXdgIgnored", "data/xdg", "/home/pat",
                    "/home/pat/.local/share/stuntdrive"},
        DataDirCase{"EmptyXdgIgnored", "", "/home/pat", "/home/pat/.local/share/stuntdrive"},
        DataDirCase{"NoXdg", nullptr, "/home/pat", "/home/pat/.local/share/stuntdrive"},
        DataDirCase{"NothingSet", nullptr, nullptr, "./stuntdrive-data"},
        DataDirCase{"EmptyHome", nullptr, "", "./stuntdrive-data"},
        DataDirCase{"RelativeXdgNoHome", "data/xdg", nullptr, "./stuntdrive-data"}),
    [](const ::testing::TestParamInfo<DataDirCase>& info) { return std::string(info.param.name); });

}  // namespace
