// Analytics lines on disk: one JSON object a line, appended across runs, names escaped.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/analytics/analytics_service.h"
#include "tests/support/test_world.h"

namespace {

std::vector<nlohmann::json> lines(const std::filesystem::path& f) {
  std::vector<nlohmann::json> out;
  std::ifstream in(f);
  for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
  return out;
}

TEST(Analytics, WritesBothKindsAsJsonLinesAndAppendsAcrossRuns) {
  testing_support::TempDir d;
  for (int run = 0; run < 2; ++run) {
    platform::AnalyticsService a;
    ASSERT_TRUE(a.open(d.path()));
    a.customEvent("Levels_complete_7", 12.5);
    a.levelComplete("level", 7, 12.5);
    ASSERT_EQ(a.events().size(), 2u);
  }
  const auto all = lines(d.path() / "analytics.jsonl");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], nlohmann::json::parse(R"({"time":12.5,"event":"Levels_complete_7"})"));
  EXPECT_EQ(all[1], nlohmann::json::parse(
                        R"({"time":12.5,"event":"level_complete","name":"level","index":7})"));
  EXPECT_EQ(all[3], all[1]);
}

TEST(Analytics, NamesWithQuotesAndControlCharactersStayOneValidLine) {
  testing_support::TempDir d;
  {
    platform::AnalyticsService a;
    ASSERT_TRUE(a.open(d.path()));
    a.customEvent("odd \"name\"\n\\ end", 1.0);
  }
  const auto all = lines(d.path() / "analytics.jsonl");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["event"], "odd \"name\"\n\\ end");
}

TEST(Analytics, WithoutAFileEventsAreStillRecorded) {
  platform::AnalyticsService a;
  a.levelComplete("level", 3, 0.0);
  ASSERT_EQ(a.events().size(), 1u);
  EXPECT_EQ(a.events()[0].index, 3);
}

}  // namespace
