// SPDX-License-Identifier: MIT
// The coin balance and the like: a text that follows a saved value, written only when the value
// (or the text it writes to) changes, and still right after every change.
#include "platform/ui/key_readout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/text.h"
#include "tests/support/test_world.h"

namespace {

using testing_support::TestWorld;

struct Readout {
  TestWorld w;
  platform::Text& shown = w.object("Coins").addComponent<platform::Text>();
  platform::KeyReadout& readout = w.object("Balance").addComponent<platform::KeyReadout>();
  Readout() {
    readout.key = "coins";
    readout.text = &shown;
  }
};

TEST(KeyReadout, TheTextFollowsEveryChangeOfTheKey) {
  Readout r;
  struct Step {
    int value;
    const char* text;
  };
  for (Step s : {Step{0, "0"}, Step{25, "25"}, Step{25, "25"}, Step{-3, "-3"}, Step{0, "0"}}) {
    r.w.save().set("coins", s.value);
    r.w.frames(1);
    EXPECT_EQ(r.shown.text, s.text) << "after " << s.value;
  }
}

TEST(KeyReadout, ANewTextIsWrittenThoughTheValueIsTheSame) {
  Readout r;
  r.w.save().set("coins", 7);
  r.w.frames(1);
  auto& other = r.w.object("Other").addComponent<platform::Text>();
  r.readout.text = &other;
  r.w.frames(1);
  EXPECT_EQ(other.text, "7");
}

}  // namespace
