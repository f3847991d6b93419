// Tests for the save store: what survives a restart, a killed process and a damaged file, and
// what happens when a frame's commit cannot be written.
#include "platform/save/save_store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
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

TEST_F(SaveStoreFile, CreatesMissingFoldersAndAWalDatabaseWithOnlyThePrefsTable) {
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
  EXPECT_EQ(raw.rows("SELECT name FROM sqlite_schema WHERE type = 'table'"),
            std::vector<std::string>{"prefs"});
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
  EXPECT_FALSE(store.hasPendingWrites());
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

  GetParam().lift(other);
  store.commitFrame();
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(other.rows("SELECT key, value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"k1|100", "k2|101", "k3|102", "k4|103", "k5|104"}));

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

// Damage that a plain read of every row never meets: the key index behind the table. Such a file
// loads fine and then fails every later commit.
void zeroKeyIndexRoot(const fs::path& file) {
  long long page = 0, pageSize = 0;
  {
    RawDb raw(file);
    page = std::stoll(
        raw.rows("SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1'")
            .at(0));
    pageSize = std::stoll(raw.rows("PRAGMA page_size").at(0));
  }
  std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp((page - 1) * pageSize);
  io << std::string(static_cast<std::size_t>(pageSize), '\0');
}

void makeSqlite(const fs::path& file, const std::string& sql) {
  RawDb raw(file);
  raw.exec(sql);
}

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
        BadFile{"ValueBeyond32Bits",
                [](const fs::path& f) {
                  makeSqlite(
                      f,
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                      "INSERT INTO prefs VALUES('coins', 12), ('huge', 5000000000)");
                }},
        BadFile{"ValueIsText",
                [](const fs::path& f) {
                  makeSqlite(
                      f,
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                      "INSERT INTO prefs VALUES('coins', 12), ('name', 'Ada')");
                }},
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
