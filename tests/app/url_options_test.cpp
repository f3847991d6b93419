// SPDX-License-Identifier: MIT
// The page address's options: each read as its flag, a bad one left out with its reason while
// the others still count.
#include "app/url_options.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  const char* query;
  std::optional<int> level, car;
  bool autoplay;
  std::uint64_t seed;
  std::vector<std::string> ignored;  // the start of each line, in order
};

// Named by its case in the test's name, not by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.query; }

class UrlOptions : public ::testing::TestWithParam<Case> {};

TEST_P(UrlOptions, ReadAsTheirFlags) {
  const Case& c = GetParam();
  Options o;
  std::vector<std::string> ignored;
  readUrlOptions(c.query, o, ignored);
  EXPECT_EQ(o.level, c.level);
  EXPECT_EQ(o.car, c.car);
  EXPECT_EQ(o.autoplay, c.autoplay);
  EXPECT_EQ(o.seed, c.seed);
  ASSERT_EQ(ignored.size(), c.ignored.size()) << testing::PrintToString(ignored);
  for (std::size_t i = 0; i < ignored.size(); ++i)
    EXPECT_EQ(ignored[i].rfind(c.ignored[i], 0), 0u) << ignored[i];
}

const std::uint64_t kDefaultSeed = Options{}.seed;

INSTANTIATE_TEST_SUITE_P(
    Queries, UrlOptions,
    ::testing::Values(
        Case{"Empty", "", std::nullopt, std::nullopt, false, kDefaultSeed, {}},
        Case{"TheTestsQuery", "?level=1&autoplay=1&seed=1", 1, std::nullopt, true, 1, {}},
        Case{"WithoutQuestionMark", "level=20&car=4", 20, 4, false, kDefaultSeed, {}},
        Case{"AutoplayOffThenOn",
             "?autoplay=0&autoplay",
             std::nullopt,
             std::nullopt,
             true,
             kDefaultSeed,
             {}},
        // Out of range or not a number: left out as the flag refuses it, the rest still read.
        Case{"LevelOutOfRange",
             "?level=21&car=2",
             std::nullopt,
             2,
             false,
             kDefaultSeed,
             {"ignored ?level=21: --level needs a level number from 1 to 20"}},
        Case{"BadCarAndLevel",
             "?car=0&level=x&seed=3",
             std::nullopt,
             std::nullopt,
             false,
             3,
             {"ignored ?car=0: --car", "ignored ?level=x: --level"}},
        Case{"EmptyAndUnknown",
             "?level=&autoplay=yes&&fps=5",
             std::nullopt,
             std::nullopt,
             false,
             kDefaultSeed,
             {"ignored ?level=: --level", "ignored ?autoplay=yes: autoplay is 1 or 0",
              "ignored ?fps=5: the page knows"}},
        // A later pair wins over an earlier one, as a repeated flag does.
        Case{"LaterPairWins", "?level=3&level=5", 5, std::nullopt, false, kDefaultSeed, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
