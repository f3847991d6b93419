// SPDX-License-Identifier: MIT
// --replay LEVEL --headless: what it prints and how it exits for a good, missing or bad run.
#include "app/replay_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/replay/pose_track.h"

namespace {

// Rewinding comes first because the report was written through this same stream, which leaves its
// position at the end; C also requires a reposition or flush between writing and reading.
std::string readAll(std::FILE* f) {
  std::rewind(f);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) out += buf;
  return out;
}

TEST(Replay, TellsTheBestRunOrExitsTwoWithOneLine) {
  // 1239 steps over the 24.78 s of the stored run make 0.02 s a step, so drive and time agree.
  const std::string drive = platform::encodePoses(std::vector<platform::PoseSample>(1239));
  struct Case {
    const char* name;
    // Empty both for no run and for a run without a drive; `recorded` tells the two apart.
    std::string ghost;
    bool recorded;
    int code;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"good", drive, true, 0,
       "level 1, car 1: best run 0:24.78 (24.78 s, 1239 steps), SILVER\n"
       "  save point 1: 0:10.22\n  save point 2: 0:22.14\n",
       ""},
      {"none", {}, false, 2, "", "stuntdrive: no recorded run of level 1 with car 1\n"},
      {"no drive",
       {},
       true,
       2,
       "",
       "stuntdrive: the best run of level 1 with car 1 has no recorded drive\n"},
      {"cut short", drive.substr(0, drive.size() - 3), true, 2, "",
       "stuntdrive: the recorded run of level 1 with car 1 cannot be read: its data does not "
       "unpack (truncated or damaged)\n"},
  };
  for (const Case& c : cases) {
    platform::RunRecords runs;
    // Times are in milliseconds: 24780 prints as 0:24.78 and 10220 as 0:10.22.
    if (c.recorded) runs.offer(1, 1, {24780, {10220, 22140}, c.ghost, 2});
    // Separate streams, so text sent to the wrong one fails the case.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(printReplay(runs, 1, 1, out, err), c.code) << c.name;
    EXPECT_EQ(readAll(out), c.out) << c.name;
    EXPECT_EQ(readAll(err), c.err) << c.name;
    std::fclose(out);
    std::fclose(err);
  }
}

}  // namespace
