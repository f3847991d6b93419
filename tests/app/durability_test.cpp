// SPDX-License-Identifier: MIT
// The save against a killed game: the headless game writes two keys equal to a rising counter
// every frame and is killed with SIGKILL at random moments, while another connection reads
// along. After each kill the file checks out whole, the two keys agree, nothing the reader saw
// is lost, and the game starts again on the same folder. The moments come from a printed seed
// (STUNTDRIVE_TEST_SEED replays them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_seed.h"
#include "tests/support/test_world.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 20;
// Not a timing check: only how long a game may go without writing a frame before the test
// calls it hung, however loaded the machine.
constexpr auto kHung = std::chrono::seconds(120);

// When one kill lands. An early kill comes a drawn time after the start, which on a slow or
// loaded machine may be before the game has made its save at all; the rest wait until the game
// has written a drawn number of frames past what a reader last saw, so they land mid-play
// whatever the load, and then a few milliseconds more so they are not in step with the reader.
struct KillMoment {
  int afterStartMs = 0;       // early kills only
  long long framesAhead = 0;  // 0 for an early kill
  int thenMs = 0;

  std::string describe() const {
    return framesAhead == 0
               ? std::to_string(afterStartMs) + " ms after the start"
               : std::to_string(framesAhead) + " frames on, then " + std::to_string(thenMs) + " ms";
  }
};

KillMoment drawMoment(std::mt19937& random, bool mayBeEarly) {
  KillMoment m;
  if (mayBeEarly && std::uniform_int_distribution<int>(0, 3)(random) == 0) {
    m.afterStartMs = std::uniform_int_distribution<int>(0, 300)(random);
  } else {
    m.framesAhead = std::uniform_int_distribution<long long>(1, 300)(random);
    m.thenMs = std::uniform_int_distribution<int>(0, 15)(random);
  }
  return m;
}

struct Counter {
  bool read = false;  // the file had both keys
  long long a = 0, b = 0;
};

// Both keys in one read transaction, as another program reading the save would see them.
Counter readCounter(const fs::path& file) {
  Counter c;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 50);
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT (SELECT value FROM prefs WHERE key = 'soak.a'),"
                           " (SELECT value FROM prefs WHERE key = 'soak.b')",
                           -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW && sqlite3_column_type(q, 0) != SQLITE_NULL) {
      c = {true, sqlite3_column_int64(q, 0), sqlite3_column_int64(q, 1)};
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return c;
}

std::string integrity(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string out = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return out;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game with its output in a file; killed (and reaped) when it goes out of scope.
class Game {
 public:
  Game(const std::vector<std::string>& args, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> storage{STUNTDRIVE_EXE};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, STUNTDRIVE_EXE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Game() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool started() const { return pid_ > 0; }
  // Raw waitpid status.
  int kill() {
    ::kill(pid_, SIGKILL);
    return wait();
  }
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

TEST(Durability, KillsAtRandomMomentsLoseNothingAReaderSawAndNeverTearAFrame) {
  testing_support::TempDir d;
  const fs::path data = d.path() / "data", file = data / "save.db";
  const fs::path script = d.path() / "soak.scenario", log = d.path() / "game.log";
  std::ofstream(script) << "tick key soak.a soak.b\nframes 10000000\n";
  std::mt19937 random(testing_support::testSeed());

  long long seen = 0;  // the highest counter a reader has seen so far
  for (int kill = 1; kill <= kKills; ++kill) {
    // The last kill always waits for frames, so every run writes some.
    const KillMoment moment = drawMoment(random, kill < kKills);
    SCOPED_TRACE("kill " + std::to_string(kill) + ", " + moment.describe());
    {
      Game game({"--headless", "--data-dir", data.string(), "--script", script.string()}, log);
      ASSERT_TRUE(game.started());
      const auto start = Clock::now();
      const long long target = seen + moment.framesAhead;
      auto due = start + std::chrono::milliseconds(moment.afterStartMs);
      bool reached = moment.framesAhead == 0;
      // Reads along until the moment comes; each read must show one whole frame.
      while (!reached || Clock::now() < due) {
        const Counter c = readCounter(file);
        if (c.read) {
          ASSERT_EQ(c.a, c.b) << "a reader saw half a frame";
          ASSERT_GE(c.a, seen) << "the counter went back while the game ran";
          seen = c.a;
          if (!reached && seen >= target) {
            reached = true;
            due = Clock::now() + std::chrono::milliseconds(moment.thenMs);
          }
        }
        ASSERT_LT(Clock::now() - start, kHung) << "the game wrote no frame:\n" << readAll(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      const int status = game.kill();
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
          << "the game ended by itself (status " << status << "):\n"
          << readAll(log);
    }
    EXPECT_EQ(readAll(log).find("save:"), std::string::npos)
        << "the game did not start cleanly on the folder:\n"
        << readAll(log);
    if (!fs::exists(file)) {
      // Killed before it made the save: nothing was written, so nothing can be lost.
      ASSERT_EQ(seen, 0) << "the save vanished after a reader had seen frames in it";
      continue;
    }
    ASSERT_EQ(integrity(file), "ok");
    const Counter after = readCounter(file);
    if (!after.read) {
      ASSERT_EQ(seen, 0) << "both keys vanished";
      continue;
    }
    EXPECT_EQ(after.a, after.b) << "half a frame landed";
    EXPECT_GE(after.a, seen) << "a frame a reader had seen was lost";
    seen = after.a;
  }
  EXPECT_GT(seen, 0) << "no frame was ever written";
  RecordProperty("frames_seen", std::to_string(seen));

  // And a plain run on the folder afterwards finds the save as it should be.
  Game last({"--headless", "--data-dir", data.string(), "--seconds", "0.2"}, log);
  const int status = last.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(log);
  EXPECT_EQ(readAll(log).find("save:"), std::string::npos) << readAll(log);
  EXPECT_GE(readCounter(file).a, seen);
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

}  // namespace
