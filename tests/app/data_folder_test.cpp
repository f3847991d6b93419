// SPDX-License-Identifier: MIT
// The game's executable against a data folder it cannot have to itself: another game holding
// the save, and a folder that cannot be used at all.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/save/save_store.h"
#include "tests/app/executable.h"
#include "tests/support/test_world.h"

using executable_testing::Outcome;
using executable_testing::run;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// This test process plays the first game: it holds the save while the executable starts.
TEST(DataFolder, ASecondHeadlessGameOnAHeldSaveExitsTwoAndWritesNothing) {
  TempDir d;
  platform::SaveStore first;
  ASSERT_TRUE(first.open(d.path()));
  first.set("coins", 4143);
  first.set("levels", 11);
  first.commitFrame();

  for (const char* args : {"--seconds 2", "--level 1 --autoplay"}) {
    SCOPED_TRACE(args);
    const Outcome r = run("--headless --data-dir " + d.path().string() + " " + args);
    EXPECT_EQ(r.exit, 2) << r.output;
    EXPECT_NE(r.output.find("another game is using the save in " + d.path().string()),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("scene"), std::string::npos) << "it played:\n" << r.output;
  }
  ASSERT_EQ(first.close(), 0u);
  platform::SaveStore after;
  ASSERT_TRUE(after.open(d.path()));
  EXPECT_EQ(after.get("coins"), 4143);
  EXPECT_EQ(after.get("levels"), 11);
  EXPECT_EQ(after.get("control"), 0) << "the second game's boot wrote into the save";
}

// A plain file where the data folder should be: nothing of the run can be kept, and the exit
// says so instead of ending 0 as if all were saved.
TEST(DataFolder, AFolderThatCannotBeMadeEndsTheRunWithExitThree) {
  TempDir d;
  const fs::path blocker = d.path() / "not-a-folder";
  std::ofstream(blocker) << "in the way";
  const Outcome r = run("--headless --data-dir " + (blocker / "data").string() + " --seconds 1");
  EXPECT_EQ(r.exit, 3) << r.output;
  EXPECT_NE(r.output.find("could not create the folder " + (blocker / "data").string()),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("could not be written to any save file and are lost"), std::string::npos)
      << r.output;
}

// Under a file size limit far below a save's size, the writes are refused: the run goes on,
// ends with exit 3 and the count of what it could not keep, and is not killed by a signal.
TEST(DataFolder, AFileSizeLimitEndsTheRunWithExitThreeNotASignal) {
  TempDir d;
  // In the shell's 512-byte blocks: 4 KB, one page of the save and less than its log needs.
  const Outcome r =
      run("--headless --data-dir " + d.path().string() + " --seconds 1", "ulimit -f 8;");
  EXPECT_EQ(r.exit, 3) << r.output;
  EXPECT_NE(r.output.find("could not be written to " + (d.path() / "save.db").string()),
            std::string::npos)
      << r.output;
}

}  // namespace
