// SPDX-License-Identifier: MIT
// Analytics lines on disk: one JSON object a line, appended across runs, names escaped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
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

// What may stand where the file goes: a pipe nobody reads (an open that waited would hold the
// start for ever), a link to a file outside the data folder, a folder. Each is refused with one
// line, nothing is written through it, and events are still kept in memory.
TEST(Analytics, AFileThatIsNotAPlainFileOfTheFolderIsRefusedWithOneLine) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path& at, const fs::path& outside)> make;
  };
  const Case cases[] = {
      {"fifo",
       [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"link out of the folder",
       [](const fs::path& at, const fs::path& outside) { fs::create_symlink(outside, at); }},
      {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir d, elsewhere;
    const fs::path outside = elsewhere.path() / "notes.txt";
    std::ofstream(outside) << "keep\n";
    c.make(d.path() / "analytics.jsonl", outside);
    ASSERT_FALSE(HasFatalFailure());
    platform::AnalyticsService a;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a.open(d.path()));
    a.customEvent("Levels_complete_1", 1.0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find((d.path() / "analytics.jsonl").string()), std::string::npos) << said;
    EXPECT_EQ(a.events().size(), 1u);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep\n");
  }
}

}  // namespace
