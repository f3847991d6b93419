// SPDX-License-Identifier: MIT
// Best runs and stunt scores in the save file: what beats what, what survives a killed process,
// the upgrade of an older save and a save from a newer game left alone.
#include "platform/save/run_records.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/save/save_store.h"

namespace {

namespace fs = std::filesystem;
using platform::RunRecord;
using platform::SaveStore;

// Gives each test an empty folder of its own and collects what the stores say in lines_. Tests put
// each store in a block of its own, because a folder serves one store at a time and sql() should
// see the file after the store has closed.
class RunRecordsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    std::random_device entropy;
    // The process id keeps test processes running side by side apart, the counter the tests within
    // one process, and the random part folders left over from an earlier run with the same id.
    dir_ =
        fs::temp_directory_path() / ("sd-runs-test-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(counter++) + "-" + std::to_string(entropy()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed cleanup cannot fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return dir_ / "save.db"; }

  // Runs SQL on the file behind the store's back; every row of the last statement, columns
  // joined by '|'.
  std::vector<std::string> sql(const std::string& text) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    // sqlite3_open creates a missing file, which is how some tests build an older or newer save
    // before any store has run.
    EXPECT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    const char* rest = text.c_str();
    while (rest && *rest) {
      sqlite3_stmt* stmt = nullptr;
      // Compiles one statement and moves rest to the text after it, so the loop walks through a
      // list separated by semicolons.
      if (sqlite3_prepare_v2(db, rest, -1, &stmt, &rest) != SQLITE_OK) {
        ADD_FAILURE() << text << ": " << sqlite3_errmsg(db);
        break;
      }
      // No statement means that only blanks or a comment were left; the rows of the statement
      // before are kept.
      if (!stmt) break;
      // Drops the rows of the previous statement, so only those of the last one are returned.
      out.clear();
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
          if (i) row += "|";
          const unsigned char* t = sqlite3_column_text(stmt, i);
          // An SQL NULL comes back as a null pointer and is written as NULL, which keeps it apart
          // from an empty text.
          row += t ? reinterpret_cast<const char*>(t) : "NULL";
        }
        out.push_back(row);
      }
      // Must come before the close: sqlite3_close refuses a connection that still has open
      // statements.
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
  }

  // Gathers the lines of all stores opened in a test, so an empty list at the end means that none
  // of them reported anything.
  std::vector<std::string> lines_;
  SaveStore::Reporter reporter() {
    return [this](const std::string& l) { lines_.push_back(l); };
  }
  fs::path dir_;
};

// Reads in binary mode so that the comparison covers the bytes exactly as they are on disk.
std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RunRecord run(std::int32_t ms, std::vector<std::int32_t> splits = {}, std::string ghost = {},
              std::int32_t medal = 0) {
  return RunRecord{ms, std::move(splits), std::move(ghost), medal};
}

TEST(RunRecordsInMemory, OnlyAFasterRunReplacesTheBest) {
  struct Case {
    std::int32_t first, second;
    bool kept;
    std::int32_t best;
  };
  const Case cases[] = {
      {40000, 39990, true, 39990},   // faster
      {40000, 40000, false, 40000},  // a tie keeps the run that got there first
      {40000, 40010, false, 40000},  // slower
      {40000, 0, false, 40000},      // no time at all is no run
  };
  for (const Case& c : cases) {
    platform::RunRecords r;
    ASSERT_TRUE(r.offer(3, 1, run(c.first, {1000})));
    EXPECT_EQ(r.offer(3, 1, run(c.second, {900})), c.kept) << c.second;
    ASSERT_NE(r.best(3, 1), nullptr);
    EXPECT_EQ(r.best(3, 1)->timeMs, c.best) << c.second;
    // The splits show whether the record was replaced as a whole: the second run always brings
    // 900, and a refused run must not leave it behind.
    EXPECT_EQ(r.best(3, 1)->splitsMs[0], c.kept ? 900 : 1000) << c.second;
    EXPECT_EQ(r.best(3, 2), nullptr) << "another car has its own best";
    EXPECT_EQ(r.best(4, 1), nullptr) << "another level has its own best";
  }
}

TEST(RunRecordsInMemory, OnlyAHigherStuntScoreReplacesTheBestAndItIsNotTheBestTimes) {
  struct Case {
    std::int32_t first, second;
    bool kept;
    std::int32_t best;
  };
  const Case cases[] = {
      {1200, 1500, true, 1500},   // higher
      {1200, 1200, false, 1200},  // a tie is not a new best
      {1200, 900, false, 1200},   // lower
      {1200, 0, false, 1200},     // no stunts at all
      {1200, -50, false, 1200},   // nothing below zero is a score
  };
  for (const Case& c : cases) {
    platform::RunRecords r;
    r.offer(3, 1, run(40000));
    // Marks the best time as written, so that the pending count below covers the stunt score
    // alone.
    r.committed();
    ASSERT_TRUE(r.offerStunts(3, 1, c.first));
    EXPECT_EQ(r.offerStunts(3, 1, c.second), c.kept) << c.second;
    EXPECT_EQ(r.bestStunts(3, 1), c.best) << c.second;
    EXPECT_EQ(r.bestStunts(3, 2), 0) << "another car has its own best";
    EXPECT_EQ(r.bestStunts(4, 1), 0) << "another level has its own best";
    ASSERT_NE(r.best(3, 1), nullptr);
    EXPECT_EQ(r.best(3, 1)->timeMs, 40000) << "a stunt score leaves the best time alone";
    // Two accepted offers, such as 1200 and then 1500, still count as one, since they are for the
    // same level and car.
    EXPECT_EQ(r.pendingCount(), 1u) << "only the score waits to be written";
  }
}

TEST_F(RunRecordsFile, ABestStuntScoreSurvivesAReopenBesideTheBestTime) {
  {
    SaveStore s;
    ASSERT_TRUE(s.open(dir_, reporter()));
    s.runs().offer(5, 2, run(61000, {30000}));
    s.runs().offerStunts(5, 2, 2750);
    s.runs().offerStunts(9, 1, 400);  // a level with a score and no best time
    s.commitFrame();
    EXPECT_FALSE(s.hasPendingWrites());
  }
  EXPECT_EQ(sql("SELECT level, car, score FROM stunts ORDER BY level"),
            (std::vector<std::string>{"5|2|2750", "9|1|400"}));
  {
    SaveStore s;
    ASSERT_TRUE(s.open(dir_, reporter()));
    EXPECT_EQ(s.runs().bestStunts(5, 2), 2750);
    EXPECT_EQ(s.runs().bestStunts(9, 1), 400);
    ASSERT_NE(s.runs().best(5, 2), nullptr);
    EXPECT_EQ(s.runs().best(5, 2)->timeMs, 61000);
    // The offer is judged against the score loaded from the file: 3000 beats 2750.
    EXPECT_TRUE(s.runs().offerStunts(5, 2, 3000));
    s.commitFrame();
  }
  SaveStore s;
  ASSERT_TRUE(s.open(dir_, reporter()));
  EXPECT_EQ(s.runs().bestStunts(5, 2), 3000) << "a better score replaces the row";
  EXPECT_TRUE(lines_.empty());
}

TEST_F(RunRecordsFile, ABestRunWithItsSplitsAndDriveSurvivesAReopen) {
  // The length is given because the drive starts with a zero byte: built from the bare literal,
  // the string would be empty. The test thus also covers zero and non-text bytes in the stored
  // drive.
  const std::string ghost("\x00\x01\xff poses", 9);
  {
    SaveStore s;
    ASSERT_TRUE(s.open(dir_, reporter()));
    s.runs().offer(1, 2, run(35120, {9040, 20500}, ghost, 3));
    s.runs().offer(20, 4, run(88000));
    s.commitFrame();
    EXPECT_FALSE(s.hasPendingWrites());
  }
  SaveStore s;
  ASSERT_TRUE(s.open(dir_, reporter()));
  const RunRecord* r = s.runs().best(1, 2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->timeMs, 35120);
  EXPECT_EQ(r->splitsMs, (std::vector<std::int32_t>{9040, 20500}));
  EXPECT_EQ(r->ghost, ghost);
  EXPECT_EQ(r->medal, 3);
  ASSERT_NE(s.runs().best(20, 4), nullptr);
  EXPECT_TRUE(s.runs().best(20, 4)->ghost.empty());
  EXPECT_TRUE(lines_.empty());
}

TEST_F(RunRecordsFile, ABestTimeCommittedWithItsFrameSurvivesKillNine) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "needs a second process, which this platform has not";
#endif
  {
    SaveStore s;
    ASSERT_TRUE(s.open(dir_, reporter()));
    s.runs().offer(5, 1, run(61000, {30000}));
    s.commitFrame();
  }
  // The store above has closed by now, so the child inherits no open SQLite connection and finds
  // the folder free.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SaveStore s;
    // The child makes no checks, as a failure recorded in its own copy of the process would not
    // reach the parent. What it did is judged from the file.
    s.open(dir_, [](const std::string&) {});
    s.runs().offer(5, 1, run(60500, {29000}));  // faster: replaces
    s.runs().offer(6, 1, run(70000));
    s.commitFrame();
    raise(SIGKILL);  // no close, no checkpoint
    // Reached only if the signal did not end the process; the parent's WIFSIGNALED check then
    // fails the test.
    _exit(0);
  }
  int status = 0;
  // Waits until the child is gone, so that its hold on the folder has ended before the store opens
  // again.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  SaveStore s;
  ASSERT_TRUE(s.open(dir_, reporter()));
  ASSERT_NE(s.runs().best(5, 1), nullptr);
  EXPECT_EQ(s.runs().best(5, 1)->timeMs, 60500);
  EXPECT_EQ(s.runs().best(5, 1)->splitsMs, std::vector<std::int32_t>{29000});
  ASSERT_NE(s.runs().best(6, 1), nullptr);
}

TEST_F(RunRecordsFile, APrefsOnlySaveIsUpgradedInPlaceWithEveryKeyKept) {
  // Awkward rows on purpose: both ends of the 32-bit range, an empty key, a key with a trailing
  // space and one with bytes outside ASCII. No user_version is set, so the file starts at SQLite's
  // default of 0.
  sql("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
      "INSERT INTO prefs VALUES('coins', 2147483647), ('levels', -2147483648), ('', 0),"
      "('car2 ', 1), ('\xc3\xa9t\xc3\xa9', 7);");
  // hex() shows a change in a key's bytes that could look the same as text, and typeof() a number
  // that was rewritten as text.
  const auto before = sql("SELECT key, hex(key), value, typeof(value) FROM prefs ORDER BY key");
  ASSERT_EQ(before.size(), 5u);
  {
    SaveStore s;
    ASSERT_TRUE(s.open(dir_, reporter()));
    EXPECT_EQ(s.get("coins"), 2147483647);
    s.runs().offer(2, 1, run(50000));
    s.commitFrame();
  }
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_EQ(sql("SELECT key, hex(key), value, typeof(value) FROM prefs ORDER BY key"), before);
  EXPECT_EQ(sql("PRAGMA user_version"), std::vector<std::string>{"2"});
  // The row ends in a bare separator because a run without splits is stored as an empty text; a
  // NULL would read 2|1|50000|NULL.
  EXPECT_EQ(sql("SELECT level, car, time_ms, splits FROM runs"),
            std::vector<std::string>{"2|1|50000|"});
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

// A save of the game before stunt scores: prefs, runs and ghosts at version 1.
TEST_F(RunRecordsFile, AVersionOneSaveGetsTheStuntTableAndKeepsItsRunsAndDrives) {
  const std::string ghost("\x00\x01 drive", 8);
  {
    SaveStore s;
    ASSERT_TRUE(s.open(dir_, reporter()));
    s.set("coins", 777);
    s.runs().offer(4, 3, run(52000, {20000, 41000}, ghost, 2));
    s.commitFrame();
  }
  // What that game left: no stunt table, version 1.
  sql("DROP TABLE stunts; PRAGMA user_version = 1;");
  ASSERT_EQ(sql("PRAGMA user_version"), std::vector<std::string>{"1"});
  {
    SaveStore s;
    ASSERT_TRUE(s.open(dir_, reporter()));
    EXPECT_EQ(s.get("coins"), 777);
    const RunRecord* r = s.runs().best(4, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->timeMs, 52000);
    EXPECT_EQ(r->splitsMs, (std::vector<std::int32_t>{20000, 41000}));
    EXPECT_EQ(r->ghost, ghost);
    EXPECT_EQ(r->medal, 2);
    // The table added by the upgrade starts empty, and a missing score reads as 0.
    EXPECT_EQ(s.runs().bestStunts(4, 3), 0);
    s.runs().offerStunts(4, 3, 1800);
    s.commitFrame();
  }
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(lines_.empty()) << lines_.front();
  EXPECT_EQ(sql("PRAGMA user_version"), std::vector<std::string>{"2"});
  EXPECT_EQ(sql("SELECT level, car, score FROM stunts"), std::vector<std::string>{"4|3|1800"});
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

TEST_F(RunRecordsFile, ASaveFromANewerGameIsLeftExactlyAsItIs) {
  sql("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
      "INSERT INTO prefs VALUES('coins', 900);"
      "CREATE TABLE trophies(name TEXT);"
      "PRAGMA user_version = 7;");
  // Taken once sql() has closed its connection, so the snapshot holds the finished file.
  const std::string bytes = bytesOf(file());
  {
    SaveStore s;
    s.open(dir_, reporter());
    EXPECT_EQ(s.get("coins"), 900) << "play goes on from what could be read";
    s.set("coins", 950);
    s.runs().offer(1, 1, run(30000));
    // Several frames with changes waiting: none may write to the file, and none may repeat the
    // report, which is counted below.
    for (int frame = 0; frame < 3; ++frame) s.commitFrame();
    s.close(std::chrono::milliseconds(0));
  }
  // Compares the whole file, so even a change of journal mode, which SQLite records in the file
  // header, would show.
  EXPECT_EQ(bytesOf(file()), bytes);
  std::size_t aside = 0, newerLines = 0;
  for (const auto& e : fs::directory_iterator(dir_))
    aside += e.path().filename().string().find("corrupt") != std::string::npos;
  for (const auto& l : lines_) newerLines += l.find("newer version") != std::string::npos;
  EXPECT_EQ(aside, 0u);
  EXPECT_EQ(newerLines, 1u) << "said once";
}

// Each case plants rows in a healthy save and opens it again. A bad run row makes the store set
// the file aside and start empty; a bad drive or stunt score is dropped while the rest is kept,
// without a report.
TEST_F(RunRecordsFile, BadRunRowsFollowTheStoresPolicyAndABadDriveCostsOnlyTheDrive) {
  struct Case {
    // The values go in by column position, for runs level, car, time, medal and splits, so a
    // change in the order of the table's columns breaks these cases.
    const char* rows;
    bool movedAside;
  };
  const Case cases[] = {
      {"INSERT INTO runs VALUES(1, 1, 'fast', 0, '')", true},
      {"INSERT INTO runs VALUES(1, 1, 30000, 0, '10,x')", true},
      {"INSERT INTO runs VALUES(1, 1, 30000, 0, '10,,20')", true},
      {"INSERT INTO runs VALUES(1, 1, 30000, 4, '10')", true},  // no such medal
      {"INSERT INTO runs VALUES(1, 1, 30000, 2, '10,20'); INSERT INTO ghosts VALUES(1, 1, 'text')",
       false},
      {"INSERT INTO ghosts VALUES(9, 9, x'00')", false},  // a drive without its run
      // a stunt score the game never writes costs only the score
      {"INSERT INTO runs VALUES(1, 1, 30000, 2, ''); INSERT INTO stunts VALUES(1, 1, 'many')",
       false},
      {"INSERT INTO runs VALUES(1, 1, 30000, 2, ''); INSERT INTO stunts VALUES(1, 1, -5)", false},
  };
  for (const Case& c : cases) {
    {
      // This first store creates the tables that the planted rows need, and the coins whose
      // survival shows which way the file went.
      SaveStore s;
      ASSERT_TRUE(s.open(dir_, reporter()));
      s.set("coins", 5);
      s.commitFrame();
    }
    sql(c.rows);
    // Leaves only what the second store says to be counted.
    lines_.clear();
    {
      SaveStore s;
      s.open(dir_, reporter());
      EXPECT_EQ(s.get("coins"), c.movedAside ? 0 : 5) << c.rows;
      // The drive without a run plants nothing for level 1 and car 1, so there may be no best run
      // to look at.
      if (!c.movedAside && s.runs().best(1, 1)) {
        EXPECT_EQ(s.runs().best(1, 1)->timeMs, 30000) << c.rows;
        EXPECT_TRUE(s.runs().best(1, 1)->ghost.empty()) << c.rows;
        EXPECT_EQ(s.runs().bestStunts(1, 1), 0) << c.rows;
      }
    }
    EXPECT_EQ(lines_.size(), c.movedAside ? 1u : 0u) << c.rows;
    // The cases share one folder, so it is emptied to keep a bad row or a file moved aside out of
    // the next case.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

}  // namespace
