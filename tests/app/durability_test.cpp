// The save against a killed game: the headless game writes two keys equal to a rising counter
// every frame and is killed with SIGKILL at random moments, while another connection reads
// along. After each kill the file checks out whole, the two keys agree, nothing the reader saw
// is lost, and the game starts again on the same folder.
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

#include "tests/support/test_world.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 20;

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
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> lifetimeMs(30, 600);

  long long seen = 0;  // the highest counter a reader has seen so far
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const auto deadline = Clock::now() + std::chrono::milliseconds(lifetimeMs(random));
    {
      Game game({"--headless", "--data-dir", data.string(), "--script", script.string()}, log);
      ASSERT_TRUE(game.started());
      // Reads along until the moment comes; each read must show one whole frame.
      while (Clock::now() < deadline) {
        const Counter c = readCounter(file);
        if (c.read) {
          ASSERT_EQ(c.a, c.b) << "a reader saw half a frame";
          ASSERT_GE(c.a, seen) << "the counter went back while the game ran";
          seen = c.a;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      const int status = game.kill();
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
          << "the game ended by itself (status " << status << "):\n"
          << readAll(log);
    }
    EXPECT_EQ(readAll(log).find("save:"), std::string::npos)
        << "the game did not start cleanly on the folder:\n"
        << readAll(log);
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
