// SPDX-License-Identifier: MIT
// The game's executable end to end: two headless runs on one data folder, a damaged save,
// and the scenario runner's exit codes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/save/save_store.h"
#include "tests/app/executable.h"
#include "tests/support/test_world.h"

using executable_testing::Outcome;
using executable_testing::run;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Runs the game with a chosen command line and judges it from outside, by its exit code, its
// printed text and the values left in its save. Tests that touch files work in a temporary folder
// of their own: write() plants input before a run, and key() reads the save after it. Two
// parameterised tables cover scenario scripts and refused flags, while the single tests cover
// start-up, saving and display. The expected exits are 0 for a normal end, 1 for a failed scenario
// expectation, 2 for a refused start or script, and 3 for values that could not be saved.
void write(const fs::path& p, const std::string& text) {
  // An output stream does not create folders, so a path such as assets/scenes/boot.json in a fresh
  // temporary folder needs its parents made first. Parents that already exist are left alone.
  fs::create_directories(p.parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before a run reads it. Binary mode keeps the bytes exact, which the
  // garbage-save comparison relies on.
  std::ofstream(p, std::ios::binary) << text;
}

// Opens a store of its own for each read and drops it on return, so no handle stays open across
// the next run. Call it after run() has returned, to see what that run left on disk. The tests
// take 0 to mean that the run did not set the key.
std::int32_t key(const fs::path& dir, const char* name) {
  platform::SaveStore s;
  s.open(dir);
  return s.get(name);
}

TEST(Executable, TwoRunsOnOneDataFolderReachTheMenuAndResetTheStartKeys) {
  TempDir d;
  {
    // The inner scope destroys this store before the game opens the same file.
    platform::SaveStore s;
    ASSERT_TRUE(s.open(d.path()));
    // Both seeds differ from the values expected afterwards (0 and 1), so a run that left the keys
    // alone would fail.
    s.set("AutoStart", 2);
    s.set("Popup", 2);
  }
  // The keys are not seeded again between passes: the second run starts from the save the first
  // one left and has to end with the same values.
  for (int i = 0; i < 2; ++i) {
    const Outcome r = run("--headless --data-dir " + d.path().string() + " --seconds 10");
    EXPECT_EQ(r.exit, 0) << r.output;
    EXPECT_NE(r.output.find("scene 1"), std::string::npos) << "run " << i << ":\n" << r.output;
    EXPECT_EQ(key(d.path(), "control"), 1);
    EXPECT_EQ(key(d.path(), "AutoStart"), 0);
    EXPECT_EQ(key(d.path(), "Popup"), 1);
  }
}

TEST(Executable, AGarbageSaveIsMovedAsideAndTheGameStartsFresh) {
  TempDir d;
  // An SQLite database begins with a fixed header text, so 5000 equal bytes cannot be taken for
  // one.
  const std::string garbage(5000, '\x5a');
  write(d.path() / "save.db", garbage);
  const Outcome r = run("--headless --data-dir " + d.path().string() + " --seconds 4");
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("save.db could not be read"), std::string::npos) << r.output;
  // Read from the save that took the damaged one's place, this shows that the fresh file was
  // created and accepts values.
  EXPECT_EQ(key(d.path(), "control"), 1);
  // Stays false when no file name starts with save.db.corrupt-, so a save that was deleted or
  // overwritten fails the test as surely as an altered copy.
  bool kept = false;
  for (const auto& e : fs::directory_iterator(d.path()))
    if (e.path().filename().string().rfind("save.db.corrupt-", 0) == 0) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      // Reads the whole file, so the comparison also catches a copy that was cut short or added
      // to.
      bytes << in.rdbuf();
      kept = bytes.str() == garbage;
    }
  EXPECT_TRUE(kept) << "the damaged file is kept aside, byte for byte";
}

// One row of the scenario table. The output is searched for anywhere in the printed text, and an
// empty string is found at position 0, so such a row checks the exit code alone.
struct ScriptCase {
  const char* name;
  const char* script;
  int exit;
  const char* output;  // must appear in the output ("" for none)
};

// GoogleTest finds this by the argument's type and uses it in failure messages, which then show
// the case name instead of the struct's raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class Script : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Script, ExitsWithItsCodeAndSaysWhy) {
  const ScriptCase& c = GetParam();
  TempDir d;
  // The table's messages begin with this file name, as in "s.scenario:3:", so renaming it means
  // changing those rows too.
  const fs::path f = d.path() / "s.scenario";
  write(f, c.script);
  const Outcome r =
      run("--headless --data-dir " + (d.path() / "data").string() + " --script " + f.string());
  EXPECT_EQ(r.exit, c.exit) << r.output;
  EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Script,
    ::testing::Values(
        ScriptCase{"passes", "# boot\nwait 0.5\nexpect scene 0\n", 0, ""},
        ScriptCase{"failedExpectNamesItsLine", "wait 0.5\n\nexpect key control 0\nexpect scene 0\n",
                   1, "s.scenario:3: expected key control = 0, found 1"},
        ScriptCase{"stopsAtTheFirstFailure", "frames 2\nexpect scene 5\nexpect scene 6\n", 1,
                   "s.scenario:2: expected scene 5, found scene 0"},
        ScriptCase{"missingObject", "frames 1\nexpect active Nowhere true\n", 1,
                   "s.scenario:2: expected an object at Nowhere"},
        ScriptCase{"unknownCommand", "wait 1\njump 3\n", 2, "s.scenario:2: unknown command"},
        ScriptCase{"wrongArity", "expect key coins\n", 2,
                   "s.scenario:1: \"expect key\" takes 2 arguments, found 1"},
        ScriptCase{"badNumber", "wait soon\n", 2,
                   "s.scenario:1: \"wait\" needs a number of seconds"},
        ScriptCase{"unclosedQuote", "expect log \"half\n", 2,
                   "s.scenario:1: a quote is not closed"},
        ScriptCase{"tickKeyCountsFramesFromTheSavedValue",
                   "set key a 40\ntick key a b\nframes 5\nexpect key a 45\nexpect key b 45\n"
                   "frames 1\nexpect key b 46\n",
                   0, ""},
        ScriptCase{"unknownStatic", "set static MainMenu nope 1\n", 2,
                   "s.scenario:1: no static field MainMenu.nope"},
        // Nothing runs: the frame to save exists only in a window.
        ScriptCase{"screenshotNeedsAWindow", "set key coins 5\nwait 1\nscreenshot /tmp/x.png\n", 2,
                   "s.scenario:3: screenshot needs a window: run with --window"},
        // Counts that would never end, or not fit the frame counter, are refused up front.
        ScriptCase{"framesBeyondAnyCounter", "frames 1e30\n", 2,
                   "s.scenario:1: \"frames\" takes at most 10000000 frames, found \"1e30\""},
        ScriptCase{"framesJustOverTheLimit", "frames 10000001\n", 2,
                   "s.scenario:1: \"frames\" takes at most 10000000 frames"},
        ScriptCase{"waitBeyondAnyCounter", "frames 1\nwait 1e300\n", 2,
                   "s.scenario:2: \"wait\" takes at most 1000000 seconds, found \"1e300\""},
        ScriptCase{"waitNotANumber", "wait nan\n", 2,
                   "s.scenario:1: \"wait\" needs a number of seconds, found \"nan\""},
        ScriptCase{"framesNegative", "frames -1\n", 2,
                   "s.scenario:1: \"frames\" needs a whole number of frames"},
        ScriptCase{"childIndexBeyondAnyNumber",
                   "frames 1\nexpect active #99999999999999999999999 true\n", 1,
                   "s.scenario:2: expected an object at #99999999999999999999999"},
        ScriptCase{"nestedIndexBeyondAnyNumber",
                   "frames 1\nexpect active SplashCanvas/#99999999999999999999999 true\n", 1,
                   "s.scenario:2: expected an object at SplashCanvas/#99999999999999999999999"},
        ScriptCase{"mouseAtWords", "frames 1\nmouse down 10 far\n", 2,
                   "s.scenario:2: mouse down|move X Y takes two numbers"},
        ScriptCase{"positionBeyondFloat", "frames 1\nmove #0 0 1e300 0\n", 2,
                   "s.scenario:2: a position is X Y Z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Executable, AnUnreadableScriptExitsTwo) {
  TempDir d;
  // The path is inside the new folder and nothing creates it, so the script is certain to be
  // absent.
  const Outcome r = run("--headless --data-dir " + d.path().string() + " --script " +
                        (d.path() / "none").string());
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("cannot be read"), std::string::npos) << r.output;
}

TEST(Executable, ABadBootSceneStopsTheStartWithExitTwo) {
  TempDir d;
  // The asset root is redirected to this folder, so this file is the boot scene the run loads. The
  // expected message gives the file, the object and then the unknown type.
  write(d.path() / "assets/scenes/boot.json",
        R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  const Outcome r = run("--headless --data-dir " + (d.path() / "data").string() + " --seconds 1",
                        "STUNTDRIVE_ASSETS=" + (d.path() / "assets").string());
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("boot.json: A: unknown component \"Nope\""), std::string::npos)
      << r.output;
}

TEST(Executable, ASceneNamingAClipTheGameCannotMakeStopsTheStartWithExitTwo) {
  TempDir d;
  // The faulty component sits on a child, so the message has to give the path from the root,
  // Radio/Horn, and the field, AudioSource.clip, rather than the object's name alone.
  write(d.path() / "assets/scenes/boot.json", R"({"objects": [{"name": "Radio", "children": [
      {"name": "Horn", "components": [{"type": "AudioSource", "clip": "horn"}]}]}]})");
  const Outcome r = run("--headless --data-dir " + (d.path() / "data").string() + " --seconds 1",
                        "STUNTDRIVE_ASSETS=" + (d.path() / "assets").string());
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("boot.json: Radio/Horn: AudioSource.clip: no clip \"horn\""),
            std::string::npos)
      << r.output;
}

// Values the game cannot play with: exit 2 and one line that names the flag, before any frame.
struct FlagCase {
  // Flag and value together, appended to the command line as they stand.
  const char* args;
  // Only the start of the message after "stuntdrive: " is compared, so a row may stop before the
  // "found" part.
  const char* says;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.args; }

class BadFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(BadFlag, ExitsTwoWithOneLine) {
  TempDir d;
  const Outcome r = run("--headless --data-dir " + d.path().string() + " " + GetParam().args);
  EXPECT_EQ(r.exit, 2) << r.output;
  // Exactly one newline means that the message is a finished line and that no usage text or second
  // complaint follows it.
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  // A search from the right limited to position 0 matches only at the beginning, so this is a
  // starts-with check.
  EXPECT_EQ(r.output.rfind(std::string("stuntdrive: ") + GetParam().says, 0), 0u) << r.output;
  EXPECT_FALSE(fs::exists(d.path() / "save.db")) << "the game started";
}

// The rows take values outside each range, text and fractions where whole numbers are needed, and
// numbers too big for their type: 18446744073709551616 is 2 to the 64th, one more than 64 bits can
// hold.
INSTANTIATE_TEST_SUITE_P(
    Table, BadFlag,
    ::testing::Values(
        FlagCase{"--level 999", "--level needs a level number from 1 to 20, found 999"},
        FlagCase{"--level 0", "--level needs a level number from 1 to 20, found 0"},
        FlagCase{"--level -2147483648", "--level needs a level number from 1 to 20"},
        FlagCase{"--level 99999999999", "--level needs a level number from 1 to 20"},
        FlagCase{"--replay 21", "--replay needs a level number from 1 to 20, found 21"},
        FlagCase{"--replay fast", "--replay needs a level number from 1 to 20, found fast"},
        FlagCase{"--car -1", "--car needs a car number from 1 to 4, found -1"},
        FlagCase{"--car 9", "--car needs a car number from 1 to 4, found 9"},
        FlagCase{"--seconds 1e300", "--seconds needs a number of seconds from 0 to 1000000"},
        FlagCase{"--seconds -1", "--seconds needs a number of seconds"},
        FlagCase{"--seconds inf", "--seconds needs a number of seconds"},
        FlagCase{"--seconds nan", "--seconds needs a number of seconds"},
        FlagCase{"--fps 0.001", "--fps needs a number from 1 to 1000, found 0.001"},
        FlagCase{"--fps 1001", "--fps needs a number from 1 to 1000"},
        FlagCase{"--seed 18446744073709551616", "--seed needs a whole number that fits in 64 bits"},
        FlagCase{"--seed 1.5", "--seed needs a whole number"}),
    [](const auto& info) {
      // Test names allow only letters, digits and underscores, so "--car -1" becomes "__car__1".
      // Two rows that differ only in punctuation would get the same name, which GoogleTest
      // rejects.
      std::string n = info.param.args;
      // The cast matters because isalnum is undefined for negative values, which a plain char may
      // hold.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The edges of the ranges are values like any other.
TEST(Executable, TheEdgesOfEachRangePlay) {
  TempDir d;
  // The two seeds are the lowest signed and the highest unsigned 64-bit numbers, so both readings
  // of 64 bits must be accepted. The runs share one folder, so the later ones start on an existing
  // save.
  for (const char* args :
       {"--level 20 --car 4 --seconds 0.1 --fps 1000", "--level 1 --car 1 --seconds 1 --fps 1",
        "--seconds 0.05 --seed -9223372036854775808",
        "--seconds 0.05 --seed 18446744073709551615"}) {
    const Outcome r = run("--headless --data-dir " + d.path().string() + " " + args);
    EXPECT_EQ(r.exit, 0) << args << "\n" << r.output;
  }
}

// Zero seconds is a run of no frames, not a run without end.
TEST(Executable, ZeroSecondsRunsNoFrameAndExitsZero) {
  TempDir d;
  const Outcome r = run("--headless --data-dir " + d.path().string() + " --seconds 0");
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(r.output.find("scene 0"), std::string::npos) << r.output;
  // The longer runs above leave control at 1, so 0 here shows that the scene did not get as far as
  // setting it.
  EXPECT_EQ(key(d.path(), "control"), 0) << "the boot scene ran a frame";

  // Commands ahead of the first frame still run: coins becomes 5, "frames 3" cannot advance, and
  // the line setting 6 is not reached. Reading 5 also proves that so short a run saves its values.
  write(d.path() / "s.scenario", "set key coins 5\nframes 3\nset key coins 6\n");
  const Outcome s = run("--headless --data-dir " + d.path().string() + " --seconds 0 --script " +
                        (d.path() / "s.scenario").string());
  EXPECT_EQ(s.exit, 0) << s.output;
  EXPECT_EQ(key(d.path(), "coins"), 5) << "the scenario went past its first frame";
}

// Another program holds the save's write lock past the end of the run: the game waits about a
// second, then says how many values it could not write and exits 3; the file is kept as it was.
TEST(Executable, ValuesThatCannotBeWrittenByTheExitAreCountedAndTheExitIsNonZero) {
  TempDir d;
  {
    // Creates the file with a known value and lets go of it before the second connection takes the
    // lock.
    platform::SaveStore s;
    ASSERT_TRUE(s.open(d.path()));
    s.set("coins", 40);
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((d.path() / "save.db").c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first write,
  // and the game could then save normally.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const Outcome r = run("--headless --data-dir " + d.path().string() + " --seconds 0.5");
  // The lock has to be released before the checks below, since the second run must be able to
  // write. Nothing was changed under it, so rolling back leaves the file as it was.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.exit, 3) << r.output;
  // The match starts after the number, so the test does not depend on how many values a run
  // changes.
  EXPECT_NE(r.output.find("changed value(s) could not be written to " +
                          (d.path() / "save.db").string() + " and are lost"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(key(d.path(), "coins"), 40);
  EXPECT_EQ(key(d.path(), "control"), 0) << "written despite the lock";
  // The same folder without the lock: the run now saves, so the failed one did not leave the file
  // unusable.
  const Outcome again = run("--headless --data-dir " + d.path().string() + " --seconds 0.5");
  EXPECT_EQ(again.exit, 0) << again.output;
  EXPECT_EQ(key(d.path(), "control"), 1);
}

// Asked for a window where there is no display: one line that says so, exit 2, no invisible
// window left running.
TEST(Executable, WithoutADisplayAWindowRunSaysSoAndExitsTwo) {
  // SDL_VIDEODRIVER is cleared along with the display variables, since a driver named there could
  // open a window without a display. The 30 seconds bound the run should one open after all.
  TempDir d;
  // A runtime folder of its own, so the display libraries' probing stays quiet.
  const Outcome r = run(
      "--data-dir " + (d.path() / "data").string() + " --seconds 30",
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + d.path().string());
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
  // Output is counted as a whole, so a stray library warning would fail this as well.
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

// Data that is not where the game looks: one line naming where it looked, exit 2.
TEST(Executable, MissingDataSaysWhereItLookedAndExitsTwo) {
  TempDir d;
  // The folder named here is never created. The message must repeat this path, which shows that
  // the override was the place searched.
  const Outcome r = run("--headless --data-dir " + d.path().string() + " --seconds 1",
                        "STUNTDRIVE_ASSETS=" + (d.path() / "nothing").string());
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_NE(r.output.find("is not in " + (d.path() / "nothing").string()), std::string::npos)
      << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

TEST(Executable, VersionPrintsTheNameAndNumber) {
  const Outcome r = run("--version");
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.output.rfind("stuntdrive ", 0), 0u) << r.output;
  // Any digit will do, so a new version number does not break the test.
  EXPECT_NE(r.output.find_first_of("0123456789"), std::string::npos) << r.output;
}

TEST(Executable, AnUnknownFlagExitsTwoWithUsage) {
  // No data folder is passed, as the option is expected to be refused before one is needed.
  const Outcome r = run("--headless --fast");
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("unknown option --fast"), std::string::npos);
  EXPECT_NE(r.output.find("usage:"), std::string::npos);
}

}  // namespace
