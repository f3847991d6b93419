// SPDX-License-Identifier: MIT
// --replay LEVEL played by the game itself: the runs it refuses (exit 2, one line, before any
// window), and a scripted replay whose recorded drive moves 10 cm a step, so where the car stands
// after each key shows the speed, the pause and the single step.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/replay/pose_track.h"
#include "platform/save/save_store.h"
#include "tests/app/executable.h"
#include "tests/support/test_world.h"

namespace {

constexpr float kStepMetres = 0.1f;

// A drive straight along +z, high above the level, kStepMetres a fixed step.
std::string straightDrive(int samples) {
  std::vector<platform::PoseSample> drive(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i)
    drive[static_cast<std::size_t>(i)].position = {0.0f, 40.0f, kStepMetres * i};
  return platform::encodePoses(drive);
}

void keepRun(const std::filesystem::path& dir, int level, int car, const std::string& ghost) {
  platform::SaveStore save;
  ASSERT_TRUE(save.open(dir));
  save.runs().offer(level, car, {20000, {9000}, ghost, 1});
  save.commitFrame();
  ASSERT_EQ(save.close(), 0u);
}

TEST(ReplayPlayback, ARunThatCannotBePlayedIsOneLineAndExitTwoBeforeAnyWindow) {
  testing_support::TempDir d;
  const std::filesystem::path data = d.path() / "data";
  keepRun(data, 1, 1, straightDrive(50));
  keepRun(data, 3, 1, "not a drive");
  keepRun(data, 4, 1, "");
  const std::string drive = straightDrive(50);
  keepRun(data, 5, 1, drive.substr(0, drive.size() - 3));
  struct Case {
    const char* args;
    const char* line;
  };
  const Case cases[] = {
      {"--replay 2", "stuntdrive: no recorded run of level 2 with car 1\n"},
      {"--replay 1 --car 2", "stuntdrive: no recorded run of level 1 with car 2\n"},
      {"--replay 3",
       "stuntdrive: the recorded run of level 3 with car 1 cannot be read: it is not a recorded "
       "drive\n"},
      {"--replay 5",
       "stuntdrive: the recorded run of level 5 with car 1 cannot be read: its data does not "
       "unpack (truncated or damaged)\n"},
      {"--replay 4", "stuntdrive: the best run of level 4 with car 1 has no recorded drive\n"},
      {"--replay 21", "stuntdrive: --replay needs a level number from 1 to 20, found 21\n"},
      {"--replay 0 --window", "stuntdrive: --replay needs a level number from 1 to 20, found 0\n"},
  };
  for (const Case& c : cases) {
    // No display at all: a replay that got as far as opening a window would say so instead.
    const auto r = executable_testing::run(c.args + std::string(" --data-dir ") + data.string(),
                                           "DISPLAY= WAYLAND_DISPLAY=");
    EXPECT_EQ(r.exit, 2) << c.args << "\n" << r.output;
    EXPECT_EQ(r.output, c.line) << c.args;
  }
}

// Every `print pos` line of the run, as z values.
std::vector<double> printedZ(const std::string& output) {
  std::vector<double> z;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const std::string prefix = "Ghost/Car = ";
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream v(line.substr(prefix.size()));
    double x, y, zz;
    if (v >> x >> y >> zz) z.push_back(zz);
  }
  return z;
}

TEST(ReplayPlayback, TheRecordedDriveMovesWithSpeedPauseAndStep) {
  testing_support::TempDir d;
  const std::filesystem::path data = d.path() / "data";
  keepRun(data, 1, 1, straightDrive(400));
  // At 50 frames a second each frame is one fixed step of real time.
  std::ofstream(d.path() / "s.scenario") << "frames 5\n"
                                            "expect active GamePlay false\n"
                                            "expect active Cars false\n"
                                            "expect active LevelUI false\n"
                                            "expect active Replay/Hud true\n"
                                            "print pos Ghost/Car\n"
                                            "frames 10\n"
                                            "print pos Ghost/Car\n"
                                            "call Replay ReplayPlayback Faster\n"
                                            "frames 10\n"
                                            "print pos Ghost/Car\n"
                                            "call Replay ReplayPlayback Pause\n"
                                            "frames 10\n"
                                            "print pos Ghost/Car\n"
                                            "call Replay ReplayPlayback Step\n"
                                            "frames 1\n"
                                            "print pos Ghost/Car\n"
                                            "call Replay ReplayPlayback Pause\n"
                                            "call Replay ReplayPlayback Slower\n"
                                            "call Replay ReplayPlayback Slower\n"
                                            "call Replay ReplayPlayback Slower\n"
                                            "frames 8\n"
                                            "print pos Ghost/Car\n";
  const auto r = executable_testing::run("--replay 1 --fps 50 --data-dir " + data.string() +
                                         " --script " + (d.path() / "s.scenario").string());
  ASSERT_EQ(r.exit, 0) << r.output;
  const std::vector<double> z = printedZ(r.output);
  ASSERT_EQ(z.size(), 6u) << r.output;
  // Steps moved between two prints: x1 for 10 frames, x2 for 10, paused for 10, one step,
  // x0.25 for 8.
  const double steps[] = {10, 20, 0, 1, 2};
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_NEAR(z[i + 1] - z[i], steps[i] * kStepMetres, 0.011)
        << "between print " << i + 1 << " and " << i + 2;
  EXPECT_GT(z[0], 0.0) << "the drive had begun";
}

}  // namespace
