// The game's executable end to end: two headless runs on one data folder, a damaged save,
// and the scenario runner's exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/save/save_store.h"
#include "tests/support/test_world.h"

using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

struct Outcome {
  int exit = -1;
  std::string output;  // stdout and stderr together
};

Outcome run(const std::string& args, const std::string& env = "") {
  const std::string cmd = env + " " STUNTDRIVE_EXE " " + args + " 2>&1";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  const int status = pclose(p);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::int32_t key(const fs::path& dir, const char* name) {
  platform::SaveStore s;
  s.open(dir);
  return s.get(name);
}

TEST(Executable, TwoRunsOnOneDataFolderReachTheMenuAndResetTheStartKeys) {
  TempDir d;
  {
    platform::SaveStore s;
    ASSERT_TRUE(s.open(d.path()));
    s.set("AutoStart", 2);
    s.set("Popup", 2);
  }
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
  const std::string garbage(5000, '\x5a');
  write(d.path() / "save.db", garbage);
  const Outcome r = run("--headless --data-dir " + d.path().string() + " --seconds 4");
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("save.db could not be read"), std::string::npos) << r.output;
  EXPECT_EQ(key(d.path(), "control"), 1);
  bool kept = false;
  for (const auto& e : fs::directory_iterator(d.path()))
    if (e.path().filename().string().rfind("save.db.corrupt-", 0) == 0) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      kept = bytes.str() == garbage;
    }
  EXPECT_TRUE(kept) << "the damaged file is kept aside, byte for byte";
}

struct ScriptCase {
  const char* name;
  const char* script;
  int exit;
  const char* output;  // must appear in the output ("" for none)
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class Script : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Script, ExitsWithItsCodeAndSaysWhy) {
  const ScriptCase& c = GetParam();
  TempDir d;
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
        ScriptCase{"unknownStatic", "set static MainMenu nope 1\n", 2,
                   "s.scenario:1: no static field MainMenu.nope"},
        // Nothing runs: the frame to save exists only in a window.
        ScriptCase{"screenshotNeedsAWindow", "set key coins 5\nwait 1\nscreenshot /tmp/x.png\n", 2,
                   "s.scenario:3: screenshot needs a window: run with --window"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Executable, AnUnreadableScriptExitsTwo) {
  TempDir d;
  const Outcome r = run("--headless --data-dir " + d.path().string() + " --script " +
                        (d.path() / "none").string());
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("cannot be read"), std::string::npos) << r.output;
}

TEST(Executable, ABadBootSceneStopsTheStartWithExitTwo) {
  TempDir d;
  write(d.path() / "assets/scenes/boot.json",
        R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  const Outcome r = run("--headless --data-dir " + (d.path() / "data").string() + " --seconds 1",
                        "STUNTDRIVE_ASSETS=" + (d.path() / "assets").string());
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("boot.json: A: unknown component \"Nope\""), std::string::npos)
      << r.output;
}

TEST(Executable, AnUnknownFlagExitsTwoWithUsage) {
  const Outcome r = run("--headless --fast");
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("unknown option --fast"), std::string::npos);
  EXPECT_NE(r.output.find("usage:"), std::string::npos);
}

}  // namespace
