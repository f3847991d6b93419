// SPDX-License-Identifier: MIT
// The save file's background checkpointer against a writer that commits as the game does (WAL,
// no automatic checkpoints): a checkpoint really moves the log's pages into the file, and with
// one asked for every few hundred commits the log stays a few megabytes long.
#include "platform/save/wal_checkpointer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A save file with the game's settings and a writer connection on it.
class Writer {
 public:
  explicit Writer(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    sqlite3_wal_autocheckpoint(db_, 0);
    exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
  }
  ~Writer() {
    // Closing would fold the log in itself; the test looks at the file as play leaves it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // One frame's commit: a value under one of `keys` keys.
  void commit(int i, int keys) {
    exec("INSERT INTO prefs VALUES('key" + std::to_string(i % keys) + "', " + std::to_string(i) +
         ") ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  }

 private:
  void exec(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  sqlite3* db_ = nullptr;
};

class WalCheckpointerTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("wal_checkpointer_test-" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "save.db";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::uintmax_t size(const std::string& suffix = "") const {
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(file_.string() + suffix, ec);
    return ec ? 0 : n;
  }
  fs::path dir_, file_;
};

TEST_F(WalCheckpointerTest, ACheckpointMovesTheLogsPagesIntoTheFile) {
  Writer w(file_);
  for (int i = 0; i < 2000; ++i) w.commit(i, 2000);  // two thousand rows: many pages
  const std::uintmax_t before = size();
  platform::WalCheckpointer cp(file_);
  cp.request();
  cp.waitIdle();
  EXPECT_EQ(cp.completed(), 1);
  EXPECT_GT(size(), before + 16 * 1024) << "the file did not take the log's pages";
}

TEST_F(WalCheckpointerTest, CheckpointedNowAndThenTheLogStaysBounded) {
  Writer w(file_);
  platform::WalCheckpointer cp(file_);
  constexpr int kCommits = 20000, kEvery = 500;
  std::uintmax_t largest = 0;
  for (int i = 1; i <= kCommits; ++i) {
    w.commit(i, 50);
    if (i % kEvery == 0) {
      cp.request();
      cp.waitIdle();
    }
    if (i % 1000 == 0) largest = std::max(largest, size("-wal"));
  }
  EXPECT_EQ(cp.completed(), kCommits / kEvery);
  EXPECT_LT(largest, 4u * 1024 * 1024) << "the log grew to " << largest << " bytes";
}

}  // namespace
