// SPDX-License-Identifier: MIT
// The theme's lines of scenery and dressing kinds, read or refused with the word at fault, and
// the road's corridor as the scatter asks it.
#include "platform/scenery/scatter.h"

#include <gtest/gtest.h>

#include "platform/scenery/dressing.h"

namespace {

struct Line {
  const char* text;
  bool dressing;    // a dressing kind's line, else a scatter kind's
  const char* why;  // empty: it reads
};

class KindLines : public testing::TestWithParam<Line> {};

TEST_P(KindLines, ReadOrSayWhichWordDoesNot) {
  std::string why;
  bool ok;
  if (GetParam().dressing) {
    platform::DressingKind k;
    ok = platform::parseDressingKind(GetParam().text, k, why);
  } else {
    platform::ScatterKind k;
    ok = platform::parseScatterKind(GetParam().text, k, why);
  }
  EXPECT_EQ(ok, std::string(GetParam().why).empty()) << why;
  if (!ok) {
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenery, KindLines,
    testing::Values(
        Line{"treePine perHectare=30 size=6..11 width=0.45 cover=0.6 colors=#2f5a2aff,#3b6b31",
             false, ""},
        Line{"palm perHectare=3", false, "\"palm\" is not a scenery shape"},
        Line{"rock size=4..2", false, "\"size=4..2\" does not read"},
        Line{"rock perHectare=-1", false, "\"perHectare=-1\" does not read"},
        Line{"rock colors=#12345", false, "\"colors=#12345\" does not read"},
        Line{"bush height=3", false, "unknown key \"height\""},
        Line{"fence width=4 side=2.5 height=1.2 colors=#e8e4dcff", true, ""},
        Line{"lampPost every=0", true, "\"every=0\" does not read"},
        Line{"tower every=40", true, "\"tower\" is no kind of dressing"},
        Line{"banner cover=1", true, "unknown key \"cover\""}));

// A straight road along +Z, 10 m wide, with 3 m kept clear past each edge: the corridor ends
// 8 m from the centreline, less what would stand there; beyond the reach nothing is near it.
TEST(RoadCorridor, KeepsTheRoadsWidthAndTheClearanceFree) {
  platform::TrackPath path;
  for (int d = 0; d <= 200; ++d) {
    platform::TrackSample s;
    s.distance = d;
    s.position = {0.0f, 0.0f, static_cast<float>(d)};
    s.halfWidth = 5.0f;
    path.add(s);
  }
  const platform::RoadCorridor corridor(path, 3.0f, 100.0f);
  EXPECT_FALSE(corridor.clearOfRoad(0.0f, 100.0f));
  EXPECT_FALSE(corridor.clearOfRoad(-7.9f, 100.0f));
  EXPECT_TRUE(corridor.clearOfRoad(8.1f, 100.0f));
  EXPECT_FALSE(corridor.clearOfRoad(8.1f, 100.0f, 0.5f));
  EXPECT_TRUE(corridor.clearOfRoad(8.6f, 100.0f, 0.5f));
  EXPECT_TRUE(corridor.clearOfRoad(0.0f, -8.1f));  // past the road's start
  EXPECT_TRUE(corridor.nearRoad(60.0f, 100.0f));
  EXPECT_FALSE(corridor.nearRoad(200.0f, 100.0f));
}

}  // namespace
