// SPDX-License-Identifier: MIT
// Opening an address: the opener runs beside the game, and the frame that asked goes on at once.
#include "platform/app/app_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

// A stand-in opener that writes its address, then waits on a pipe that only the test opens
// (with a deadline, so an openUrl that waited for it would come back and fail the test rather
// than hang it), then says it is done.
fs::path slowOpener(const fs::path& dir) {
  const fs::path script = dir / "slow-opener";
  std::ofstream(script) << "#!/bin/sh\n"
                        << "echo \"$1\" > '" << (dir / "asked").string() << "'\n"
                        << "timeout 10 cat '" << (dir / "gate").string() << "' > /dev/null\n"
                        << "echo done > '" << (dir / "done").string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

TEST(AppServices, ASlowOpenerDoesNotHoldUpTheCallerAndIsReapedWhenItEnds) {
  testing_support::TempDir d;
  ASSERT_EQ(::mkfifo((d.path() / "gate").c_str(), 0600), 0);
  platform::AppServices app;
  app.launchBrowser = true;
  app.opener = slowOpener(d.path()).string();

  EXPECT_TRUE(app.openUrl("https://example.org/rate"));
  EXPECT_EQ(app.openersRunning(), 1);
  // The gate opens only while the opener waits at it: it has started and has not ended. An
  // openUrl that waited for the opener would come back after its deadline, with no one left at
  // the gate.
  const fs::path done = d.path() / "done";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int gate = -1;
  while (gate < 0 && !fs::exists(done) && std::chrono::steady_clock::now() < deadline) {
    gate = ::open((d.path() / "gate").c_str(), O_WRONLY | O_NONBLOCK);
    if (gate < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(gate, 0) << "the opener was gone before the caller got on: openUrl waited for it";
  EXPECT_FALSE(fs::exists(done));
  ::close(gate);

  // Waiting for an event (the reaper's count), not for a time: the deadline only stops a hang.
  while (app.openersRunning() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(app.openersRunning(), 0);
  EXPECT_TRUE(fs::exists(done));
  std::ifstream asked(d.path() / "asked");
  std::string address;
  std::getline(asked, address);
  EXPECT_EQ(address, "https://example.org/rate");
}

}  // namespace
