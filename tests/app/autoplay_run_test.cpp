// SPDX-License-Identifier: MIT
// `--autoplay` from the command line: the one line per level in its fixed format, the results
// table and the exit status, for a finished level and for one lost on its last life.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/app/executable.h"
#include "tests/support/test_world.h"

using executable_testing::Outcome;
using executable_testing::run;
using testing_support::TempDir;

namespace {

int linesMatching(const std::string& text, const std::regex& line) {
  int n = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) ++n;
  return n;
}

TEST(AutoplayRun, ALevelPlayedToTheEndSaysSoOnceAndExitsZero) {
  TempDir d;
  const Outcome r = run("--headless --autoplay --level 2 --data-dir " + d.path().string());
  EXPECT_EQ(r.exit, 0) << r.output;
  const std::regex verdict(
      R"((^|\n)level 2: finished in [0-9]+\.[0-9]{2} s \(limit 100 s\), lives lost 0, coins \+[0-9]+\n)");
  EXPECT_EQ(linesMatching(r.output, verdict), 1) << r.output;
  EXPECT_EQ(linesMatching(r.output, std::regex(R"((^|\n)level [0-9]+:)")), 1) << r.output;
  EXPECT_NE(r.output.find("level 2 started"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("save point 1 passed"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("1 of 1 levels finished"), std::string::npos) << r.output;
}

TEST(AutoplayRun, ALevelLostOnTheLastLifeSaysWhy) {
  TempDir d;
  // The car goes into a crash zone with its last life.
  const auto script = d.path() / "last_life.scenario";
  std::ofstream(script) << "set key AutoStart 2\n"
                           "wait 14\n"
                           "moveto @PlayerScript @LevelSeletion:levels[0]/~GameOver\n"
                           "wait 3\n";
  const Outcome r = run("--headless --autoplay --level 1 --data-dir " + d.path().string() +
                        " --script " + script.string());
  EXPECT_EQ(r.exit, 0) << "the scenario's own checks held: " << r.output;
  const std::regex verdict(R"((^|\n)level 1: failed after [0-9]+\.[0-9]{2} s \(out of lives\)\n)");
  EXPECT_EQ(linesMatching(r.output, verdict), 1) << r.output;
  EXPECT_NE(r.output.find("0 of 1 levels finished"), std::string::npos) << r.output;
}

}  // namespace
