// SPDX-License-Identifier: MIT
// One scenario line asked of a game that runs its own frames (the browser page's tests): what
// only looks is run and answers as in a scenario, what would drive the game is refused, and
// what a line remembers (the log read so far) lasts from one question to the next; `print at`
// tells where a press on a widget lands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/scenario/scenario.h"
#include "tests/support/test_world.h"

namespace {

using testing_support::TestWorld;

class Asked : public testing::Test {
 protected:
  void SetUp() override {
    w.start(1);
    w.frames(2);
  }
  int ask(const std::string& line) {
    message.clear();
    return platform::ScenarioRunner::ask(w.host(), state, line, message);
  }
  TestWorld w;
  platform::ScenarioState state;
  std::string message;
};

TEST_F(Asked, AnswersAsAScenarioWould) {
  struct Case {
    const char* line;
    int code;
    const char* message;  // a part of it
  };
  const Case cases[] = {
      {"expect scene 1", 0, ""},
      {"  expect scene 1  ", 0, ""},
      {"expect scene 2", 1, "expected scene 2, found scene 1"},
      {"expect scene one", 2, "a build index is an integer"},
      {"expect scene", 2, "\"expect scene\" takes 1 arguments, found 0"},
      {"expect text \"open", 2, "a quote is not closed"},
      {"look around", 2, "unknown command \"look around\""},
      {"", 2, "unknown command"},
      // The page runs the frames and the player drives: none of these may be asked.
      {"wait 1", 2, "\"wait\" would drive the game"},
      {"frames 3", 2, "\"frames\" would drive the game"},
      {"key confirm down", 2, "\"key\" would drive the game"},
      {"set key coins 5", 2, "\"set key\" would drive the game"},
      // No window to draw in here.
      {"screenshot shot.png", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ask(c.line), c.code);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST_F(Asked, ARefusedLineChangesNothing) {
  const std::int32_t coins = w.save().get("coins");
  EXPECT_EQ(ask("set key coins " + std::to_string(coins + 50)), 2);
  EXPECT_EQ(ask("key back down"), 2);
  w.frames(3);
  EXPECT_EQ(w.save().get("coins"), coins);
  EXPECT_EQ(ask("expect active Menu/QuitPanel false"), 0) << message;
}

TEST_F(Asked, APrintPrintsItsLine) {
  testing::internal::CaptureStdout();
  const int code = ask("print scene");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0) << message;
  EXPECT_EQ(out, "scene = 1\n");
}

// Where a press on a widget lands, for a mouse that is not the scenario's: PLAY sits in the
// middle of the 1280 pixels across; a hidden widget has no place.
TEST_F(Asked, PrintAtGivesWhereAPressLands) {
  testing::internal::CaptureStdout();
  const int code = ask("print at Menu/MainPanel/Play");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0) << message;
  float x = 0, y = 0;
  ASSERT_EQ(std::sscanf(out.c_str(), "Menu/MainPanel/Play = %f %f", &x, &y), 2) << out;
  EXPECT_FLOAT_EQ(x, 640.0f);
  EXPECT_GT(y, 0.0f);
  EXPECT_LT(y, 720.0f);
  EXPECT_EQ(ask("print at Menu/GaragePanel/Select"), 1);
  EXPECT_NE(message.find("it hidden"), std::string::npos) << message;
}

TEST_F(Asked, TheLogIsReadOnFromTheLastQuestion) {
  w.log().line("first");
  EXPECT_EQ(ask("expect log first"), 0) << message;
  EXPECT_EQ(ask("expect log first"), 1) << "already read";
  w.log().line("first");
  EXPECT_EQ(ask("expect log first"), 0) << message;
}

}  // namespace
