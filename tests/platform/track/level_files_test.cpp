// SPDX-License-Identifier: MIT
// The twenty level files as a level designer reads them: every piece kind in use, no two tracks
// alike, enough save points and pickups, every prop and set piece on some track, ground or a
// catch zone under everything a car can leave, no catch zone in the road or on the ground beside
// it, and bad files refused with a message that says where, before anything of the running
// scene is replaced.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "platform/engine/transform.h"
#include "platform/scene/level_file.h"
#include "platform/scene/scene_loader.h"
#include "platform/track/terrain_field.h"
#include "platform/track/track.h"
#include "tests/support/test_world.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;
using platform::PieceKind;

constexpr int kLevels = 20;

struct Box {
  std::string name, tag;
  glm::vec3 centre, half;
  glm::quat turn;
  bool drawn = false;  // a mesh on the zone or below it
  bool contains(const glm::vec3& p) const {
    const glm::vec3 l = glm::inverse(turn) * (p - centre);
    return std::abs(l.x) <= half.x && std::abs(l.y) <= half.y && std::abs(l.z) <= half.z;
  }
};

glm::vec3 vec(const json& j, glm::vec3 fallback = glm::vec3(0.0f)) {
  return j.is_array() ? glm::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>())
                      : fallback;
}

// A level as its file expands: the road, and every tagged trigger box and component type in it.
struct Level {
  int number = 0;
  json root;
  std::vector<platform::TrackPiece> pieces;
  platform::TrackLayout layout;
  platform::TrackPath path;  // in the level root's frame
  std::vector<Box> zones;
  std::multiset<std::string> components;
  platform::TerrainField ground;  // in the track's frame
  glm::vec3 trackAt{0.0f};

  explicit Level(int n) : number(n) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.json", n);
    std::string why;
    const fs::path file = testing_support::assetsDir() / "levels" / name;
    EXPECT_TRUE(platform::expandLevelFile(file, root, why)) << why;
    const json& track = root["children"][0]["components"][0];
    std::size_t bad = 0;
    EXPECT_TRUE(
        platform::parsePieces(track["pieces"].get<std::vector<std::string>>(), pieces, bad, why));
    layout = platform::layTrack(pieces, {track["width"].get<float>(), track["rails"].get<bool>()});
    trackAt = vec(root["children"][0]["position"]);
    path = platform::pathOf(layout, glm::translate(glm::mat4(1.0f), trackAt));
    const json& t = root["children"][0]["children"][0]["components"][0];
    EXPECT_EQ(t["type"], "Terrain");
    platform::TerrainSettings ts;
    ts.seed = t["seed"].get<std::uint32_t>();
    ts.hills = t["hills"].get<float>();
    ts.roughness = t["roughness"].get<float>();
    ts.water = t["water"].get<float>();
    ground = platform::makeTerrainField(layout, ts);
    walk(root, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  }
  // The ground's height under a point of the level root's frame.
  float groundAt(const glm::vec3& p) const {
    return ground.heightAt(p.x - trackAt.x, p.z - trackAt.z) + trackAt.y;
  }
  bool reachable(const glm::vec3& p) const {
    const glm::vec2 q(p.x - trackAt.x, p.z - trackAt.z);
    return q.x > ground.frame.reachLo.x && q.x < ground.frame.reachHi.x &&
           q.y > ground.frame.reachLo.y && q.y < ground.frame.reachHi.y;
  }
  double length() const { return path.length(); }
  int count(const std::string& tag) const {
    int n = 0;
    for (const Box& b : zones) n += b.tag == tag;
    return n;
  }
  std::vector<const Box*> tagged(const std::string& tag) const {
    std::vector<const Box*> out;
    for (const Box& b : zones)
      if (b.tag == tag) out.push_back(&b);
    return out;
  }

 private:
  static bool drawn(const json& o) {
    for (const json& c : o.value("components", json::array()))
      if (c["type"] == "MeshRenderer") return true;
    for (const json& ch : o.value("children", json::array()))
      if (drawn(ch)) return true;
    return false;
  }
  void walk(const json& o, glm::vec3 at, glm::quat turn) {
    const glm::vec3 p = at + turn * vec(o.value("position", json()));
    const glm::quat q = turn * (o.contains("rotation") ? platform::eulerToQuat(vec(o["rotation"]))
                                                       : glm::quat(1, 0, 0, 0));
    for (const json& c : o.value("components", json::array())) {
      components.insert(c["type"].get<std::string>());
      if (c["type"] == "BoxCollider" && c.value("isTrigger", false))
        zones.push_back({o["name"], o.value("tag", ""), p, vec(c["size"]) * 0.5f, q, drawn(o)});
    }
    for (const json& ch : o.value("children", json::array())) walk(ch, p, q);
  }
};

const std::vector<Level>& levels() {
  static const std::vector<Level> all = [] {
    std::vector<Level> v;
    for (int n = 1; n <= kLevels; ++n) v.emplace_back(n);
    return v;
  }();
  return all;
}

TEST(LevelFiles, EveryPieceKindIsUsedInAtLeastThreeLevelsAndNoTwoTracksAreAlike) {
  std::map<PieceKind, std::set<int>> usedIn;
  std::set<std::vector<PieceKind>> sequences;
  for (const Level& l : levels()) {
    std::vector<PieceKind> seq;
    for (const auto& p : l.pieces) usedIn[p.kind].insert(l.number), seq.push_back(p.kind);
    EXPECT_TRUE(sequences.insert(seq).second) << "level " << l.number << " repeats a track";
  }
  for (PieceKind k : {PieceKind::Start, PieceKind::Finish, PieceKind::Straight, PieceKind::Curve,
                      PieceKind::Slope, PieceKind::Jump, PieceKind::Loop, PieceKind::Wall,
                      PieceKind::Bridge, PieceKind::Bumps})
    EXPECT_GE(usedIn[k].size(), 3u) << platform::pieceKindName(k);
  // Some use of the extremes the kit offers.
  bool narrow = false, steep = false;
  for (const Level& l : levels())
    for (const auto& p : l.pieces) {
      narrow |= p.kind == PieceKind::Bridge && p.width <= 3.5f;
      steep |= p.kind == PieceKind::Wall && p.bank >= 65.0f;
    }
  EXPECT_TRUE(narrow);
  EXPECT_TRUE(steep);
}

TEST(LevelFiles, LevelsGrowFromAShortFirstCourseToALongLastOne) {
  EXPECT_GE(levels().front().length(), 300.0);
  EXPECT_LE(levels().front().length(), 500.0);
  EXPECT_GE(levels().back().length(), 1500.0);
  EXPECT_LE(levels().back().length(), 2500.0);
  for (const Level& l : levels()) EXPECT_LE(l.length(), levels().back().length()) << l.number;
  // The first level: one small jump and no loop, wall or plank.
  int jumps = 0;
  for (const auto& p : levels().front().pieces) {
    jumps += p.kind == PieceKind::Jump;
    EXPECT_NE(p.kind, PieceKind::Loop);
    EXPECT_NE(p.kind, PieceKind::Wall);
    EXPECT_NE(p.kind, PieceKind::Bridge);
  }
  EXPECT_EQ(jumps, 1);
}

TEST(LevelFiles, EveryLevelHasItsSavePointsPickupsHalfWayAndFinish) {
  for (const Level& l : levels()) {
    SCOPED_TRACE("level " + std::to_string(l.number));
    EXPECT_GE(l.count("SavePoint"), l.number >= 3 ? 3 : 2);
    EXPECT_GE(l.count("Diamonds"), 5);
    ASSERT_EQ(l.count("half"), 1);
    ASSERT_EQ(l.count("Finish"), 1);
    EXPECT_NEAR(l.path.nearest(l.tagged("half")[0]->centre), l.length() / 2, 1.0);
    EXPECT_GT(l.path.nearest(l.tagged("Finish")[0]->centre), l.length() - 25.0);
    // Pickups stand on the road, on the driving line or a risky side line.
    for (const Box* d : l.tagged("Diamonds")) {
      const auto s = l.path.at(l.path.nearest(d->centre));
      EXPECT_LE(std::abs(glm::dot(d->centre - s.position, s.right)), s.halfWidth) << d->name;
    }
    // Save points in driving order, each on the road facing along it.
    double last = 0.0;
    for (const Box* sp : l.tagged("SavePoint")) {
      const double at = l.path.nearest(sp->centre);
      EXPECT_GT(at, last);
      last = at;
      EXPECT_GT(glm::dot(sp->turn * glm::vec3(0, 0, 1), l.path.at(at).forward), 0.99f);
    }
  }
}

TEST(LevelFiles, EveryPropAndSetPieceStandsOnSomeTrack) {
  std::multiset<std::string> all;
  int stunts = 0;
  for (const Level& l : levels()) {
    all.insert(l.components.begin(), l.components.end());
    for (const Box* m : l.tagged("StuntStart")) {
      ++stunts;
      // At a kicker's lip: on the jump piece, no more than 2 m past the lip (the car meets it
      // with its nose, so the lock begins as it takes off).
      const double at = l.path.nearest(m->centre);
      std::size_t k = 0;
      while (k + 1 < l.pieces.size() && l.layout.pieceEnd[k] < at) ++k;
      EXPECT_EQ(l.pieces[k].kind, PieceKind::Jump) << "level " << l.number;
      double lip = 0.0;
      for (std::size_t i = 1; i < l.layout.sections.size() && lip == 0.0; ++i)
        if (l.layout.sections[i].hole && l.layout.sections[i].piece == static_cast<int>(k))
          lip = l.layout.sections[i - 1].distance;
      EXPECT_LE(at, lip + 2.0) << "level " << l.number;
      EXPECT_GE(at, lip - 3.0) << "level " << l.number;
    }
    // Nitro is switched on once and off once.
    EXPECT_EQ(l.count("UseNitro"), l.count("NotUseNitro")) << l.number;
    EXPECT_LE(l.count("UseNitro"), 1) << l.number;
  }
  EXPECT_GE(stunts, 1);
  for (const char* c : {"Rotate1", "Rotate2", "FanPhysiceBased", "FanPhysiceBased1",
                        "DumbleRotated", "DumbleRotated1", "RotateCheckpoint", "SkyboxRoataton",
                        "MovingTextures", "MovingTextures_2", "MovingArrows", "TransformFollower",
                        "camera_follow", "AnimationPlayer"})
    EXPECT_GT(all.count(c), 0u) << c;
  std::set<std::string> tags;
  for (const Level& l : levels())
    for (const Box& b : l.zones) tags.insert(b.tag);
  for (const char* t : {"SavePoint", "Diamonds", "half", "Finish", "GameOver", "fire", "Anim",
                        "WaterEffect", "UseNitro", "NotUseNitro", "StuntStart"})
    EXPECT_TRUE(tags.count(t)) << t;
}

// Where a car that leaves the road ends: every 10 m, beside either edge and under the middle,
// straight down onto ground it can drive on (within a metre) or into a catch zone within 15 m
// (the world floor is only the last resort).
TEST(LevelFiles, GroundOrACatchZoneLiesUnderAndBesideEveryPartOfTheRoad) {
  for (const Level& l : levels()) {
    SCOPED_TRACE("level " + std::to_string(l.number));
    const auto catches = l.tagged("GameOver");
    ASSERT_GT(catches.size(), 3u);
    EXPECT_TRUE(std::any_of(catches.begin(), catches.end(),
                            [](const Box* b) { return b->name == "WorldFloor"; }));
    int missing = 0;
    for (double d = 0.0; d <= l.length(); d += 10.0) {
      const auto s = l.path.at(d);
      if (s.up.y < 0.5f) continue;  // a loop's upper part: below it lies the loop itself
      for (float side : {-(s.halfWidth + 2.0f), 0.0f, s.halfWidth + 2.0f}) {
        const glm::vec3 from = s.position + s.right * side;
        bool caught = side != 0.0f && l.reachable(from) && from.y - l.groundAt(from) < 1.0f;
        for (float drop = 0.0f; drop < 15.0f && !caught; drop += 0.5f)
          for (const Box* b : catches)
            if (b->name != "WorldFloor" && b->contains(from - glm::vec3(0, drop, 0))) caught = true;
        if (!caught && side == 0.0f) caught = from.y - l.groundAt(from) < 1.0f;
        if (!caught) {
          ADD_FAILURE() << "nothing catches a car falling at " << d << " m, side " << side
                        << " (road at " << from.y << " m, ground at " << l.groundAt(from) << " m)";
          if (++missing > 5) return;
        }
      }
    }
  }
}

// Beside road that runs on the ground, the grass a car drives onto costs nothing: no catch zone
// stands on it, a few metres out from either edge.
TEST(LevelFiles, NoCatchZoneStandsOnTheGroundBesideTheRoad) {
  for (const Level& l : levels()) {
    SCOPED_TRACE("level " + std::to_string(l.number));
    const auto catches = l.tagged("GameOver");
    int onGround = 0;
    for (double d = 0.0; d <= l.length(); d += 5.0) {
      const auto s = l.path.at(d);
      if (s.up.y < 0.8f) continue;
      for (float out : {1.0f, 4.0f, 6.0f})
        for (float side : {-(s.halfWidth + out), s.halfWidth + out}) {
          const glm::vec3 beside = s.position + s.right * side;
          const float ground = l.groundAt(beside);
          // Only where the ground meets the road: a ravine's edge is a drop.
          if (std::abs(ground - beside.y) > 0.5f) continue;
          ++onGround;
          for (const Box* b : catches)
            EXPECT_FALSE(b->contains({beside.x, ground + 0.5f, beside.z}))
                << b->name << " stands on the ground " << out << " m beside the road at " << d
                << " m";
        }
    }
    EXPECT_GT(onGround, 20);
  }
}

// Driving the road never touches a crash zone, and burning barrels leave the driving line free.
TEST(LevelFiles, NoCrashZoneStandsInTheRoadAndTheDrivingLineMissesTheFire) {
  for (const Level& l : levels()) {
    SCOPED_TRACE("level " + std::to_string(l.number));
    const auto catches = l.tagged("GameOver");
    const auto fires = l.tagged("fire");
    for (double d = 0.0; d <= l.length(); d += 2.0) {
      const auto s = l.path.at(d);
      if (s.gap) continue;
      for (float side : {-s.halfWidth + 0.5f, 0.0f, s.halfWidth - 0.5f})
        for (float h : {0.2f, 1.0f, 2.0f})
          for (const Box* b : catches)
            ASSERT_FALSE(b->contains(s.position + s.right * side + s.up * h))
                << b->name << " stands in the road at " << d << " m";
      for (const Box* f : fires)
        ASSERT_FALSE(f->contains(s.position + s.up * 1.0f)) << f->name << " at " << d << " m";
    }
  }
}

// What the player sees of the zones: pickups, save points, the half-way, the finish and the
// marks where the track asks for nitro and for a stunt. The rest are triggers whose effect is
// what shows (flames, blocks, a waterfall), and a drawn box or arch there is clutter in the way.
TEST(LevelFiles, OnlyTheZonesAPlayerLooksForAreDrawn) {
  const std::map<std::string, bool> shown = {
      {"SavePoint", true}, {"Diamonds", true},     {"half", true},         {"Finish", true},
      {"UseNitro", true},  {"StuntStart", true},   {"NotUseNitro", false}, {"fire", false},
      {"Anim", false},     {"WaterEffect", false}, {"GameOver", false}};
  std::set<std::string> seen;
  for (const Level& l : levels())
    for (const Box& b : l.zones) {
      seen.insert(b.tag);
      ASSERT_TRUE(shown.count(b.tag)) << b.tag;
      EXPECT_EQ(b.drawn, shown.at(b.tag)) << "level " << l.number << ": " << b.name;
    }
  EXPECT_EQ(seen.size(), shown.size());
}

// The landmark beside the start (one object in the level scene, shared by all twenty levels)
// stands on each level's ground and no road of any level runs through it.
TEST(LevelFiles, TheStartLandmarkStandsOnTheGroundClearOfEveryRoad) {
  std::ifstream in(testing_support::assetsDir() / "scenes" / "level.json");
  const json scene = json::parse(in);
  const json* cube = nullptr;
  for (const json& o : scene["objects"])
    if (o.value("name", "") == "CommonCube") cube = &o;
  ASSERT_TRUE(cube);
  const glm::vec3 centre = vec((*cube)["position"]);
  const glm::vec3 half = vec((*cube)["components"][0]["size"]) * 0.5f;
  for (const Level& l : levels()) {
    SCOPED_TRACE("level " + std::to_string(l.number));
    for (const json& o : l.root["children"])
      if (o["name"] == "Ground") {
        EXPECT_LE(centre.y - half.y, vec(o["position"]).y);
      }
    for (double d = 0.0; d <= l.length(); d += 1.0) {
      const auto s = l.path.at(d);
      const glm::vec3 off = s.position - centre;
      const float reach = s.halfWidth + 1.0f;  // the road's edge and its rail
      ASSERT_FALSE(std::abs(off.x) < half.x + reach && std::abs(off.z) < half.z + reach &&
                   off.y < half.y + 1.0f && off.y > -half.y)
          << "the road at " << d << " m runs through the landmark";
    }
  }
}

// Timed levels: a run at a modest average speed, after the intro, leaves a fifth of the limit.
TEST(LevelFiles, TimedLevelsLeaveTimeToSpareAfterTheIntro) {
  const std::array<int, 12> limits = {150, 100, 115, 100, 120, 100, 120, 120, 130, 100, 100, 100};
  constexpr double kIntro = 10.0, kModestSpeed = 12.0;  // seconds, m/s (43 km/h)
  for (int n = 1; n <= 12; ++n)
    EXPECT_LE(kIntro + levels()[static_cast<std::size_t>(n - 1)].length() / kModestSpeed,
              0.8 * limits[static_cast<std::size_t>(n - 1)])
        << "level " << n;
}

// The autopilot's own time (par, which the autoplay test holds it to) earns silver everywhere,
// and gold asks for more than it drives on at least half of the levels.
TEST(LevelFiles, MedalsLeaveTheAutopilotSilverAndGoldToChase) {
  int goldHarder = 0;
  for (const Level& l : levels()) {
    const json* medals = nullptr;
    for (const json& ch : l.root["children"])
      if (ch.value("name", "") == "Medals") medals = &ch["components"][0];
    ASSERT_NE(medals, nullptr) << "level " << l.number << " has no medals";
    const float par = (*medals)["par"], gold = (*medals)["gold"], silver = (*medals)["silver"];
    EXPECT_LE(par, silver) << "level " << l.number;
    goldHarder += gold < par;
  }
  EXPECT_GE(goldHarder, kLevels / 2);
}

// ---------------------------------------------------------------- bad level files

struct BadLevel {
  const char* name;
  const char* file;   // the level file's text
  const char* where;  // what the message must name
  friend void PrintTo(const BadLevel& c, std::ostream* os) { *os << c.name; }
};

// Fifty-five kilometre-long straights: every piece is fine, the whole is not.
const std::string kTooLongTrack = [] {
  std::string pieces = "\"start\"";
  for (int i = 0; i < 55; ++i) pieces += ", \"straight length=1000\"";
  return R"({"level": 3, "pieces": [)" + pieces +
         R"(, "finish"], "zones": [{"tag": "SavePoint", "at": 12}]})";
}();

class BadLevels : public testing::TestWithParam<BadLevel> {
 protected:
  testing_support::TempDir dir;
  void SetUp() override {
    std::ofstream(dir.path() / "scene.json")
        << R"({ "objects": [ { "name": "Keep" }, { "level": "bad.json", "name": "Level03" } ] })";
    std::ofstream(dir.path() / "bad.json") << GetParam().file;
    // The bad level places the game's kinds, read from beside it.
    const fs::path levels = testing_support::assetsDir() / "levels";
    fs::copy(levels / "kinds.json", dir.path() / "kinds.json");
    fs::copy(levels / "themes.json", dir.path() / "themes.json");
    fs::copy(levels / "prefabs", dir.path() / "prefabs", fs::copy_options::recursive);
  }
};

TEST_P(BadLevels, StopTheLoadNamingFileLevelAndPieceOrZone) {
  testing_support::TestWorld w;
  w.start(1);
  const std::size_t before = w.world().roots().size();
  platform::SceneLibrary lib(dir.path(), {"scene.json"});
  platform::SceneBuild out;
  std::vector<std::string> errors;
  EXPECT_FALSE(lib.build(w.world(), 0, out, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("scene.json: Level03: level file bad.json: "), std::string::npos)
      << errors[0];
  EXPECT_NE(errors[0].find(GetParam().where), std::string::npos) << errors[0];
  EXPECT_EQ(w.world().roots().size(), before);  // the running menu is untouched
  EXPECT_EQ(w.world().activeSceneIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    LevelFiles, BadLevels,
    testing::Values(
        BadLevel{"UnknownPiece", R"({"level": 3, "pieces": ["start", "spiral length=9", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12}]})",
                 "level 3: piece 2 \"spiral length=9\": unknown piece \"spiral\""},
        BadLevel{"NegativeLength",
                 R"({"level": 3, "pieces": ["start", "straight length=-40", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12}]})",
                 "level 3: piece 2 \"straight length=-40\": field \"length\" must be positive"},
        BadLevel{"ZonePastTheEnd", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12}, {"tag": "Diamonds", "at": 900}]})",
                 "level 3: zone 2 (Diamonds): \"at\" = 900 m is past the track's end (40 m)"},
        BadLevel{
            "UnknownTheme", R"({"level": 3, "theme": "lunar", "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12}]})",
            "level 3: unknown theme \"lunar\" (the themes are alpine, desert, duskCity, meadow)"},
        BadLevel{"PieceMissingField",
                 R"({"level": 3, "pieces": ["start", "curve angle=90 turn=left", "finish"]})",
                 "level 3: piece 2 \"curve angle=90 turn=left\": missing field \"radius\""},
        BadLevel{"ZoneMissingField", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint"}]})",
                 "level 3: zone 1 (SavePoint): missing field \"at\""},
        BadLevel{"NoPieces", R"({"level": 3})", "level 3: missing field \"pieces\""},
        BadLevel{"UnknownZoneTag", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "Lava", "at": 12}]})",
                 "level 3: zone 1 (Lava): unknown zone tag \"Lava\""},
        BadLevel{"UnknownProp", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12}], "props": [{"kind": "Tree", "at": 5}]})",
                 "level 3: prop 1 (Tree): unknown prop kind \"Tree\""},
        BadLevel{"NoStartPad", R"({"level": 3, "pieces": ["straight length=40", "finish"]})",
                 "level 3: piece 1 \"straight length=40\": a track begins with a start pad"},
        // Numbers beyond what the game can build: each names its key and stops with exit 2.
        BadLevel{"HairlineBumps",
                 R"({"level": 3, "pieces": ["start", "bumps length=1e-30 count=4", "finish"]})",
                 "level 3: piece 2 \"bumps length=1e-30 count=4\": field \"length\" must lie in "
                 "1..1000"},
        BadLevel{"ZoneFarPastAnyTrack", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12}, {"tag": "fire", "at": 1e30}]})",
                 "level 3: zone 2 (fire): \"at\" = 1e+30 must lie in -50000..50000"},
        BadLevel{"ZoneFarToTheSide", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12, "side": -1e9}]})",
                 "level 3: zone 1 (SavePoint): \"side\" = -1e+09 must lie in -100..100"},
        BadLevel{"ZoneBeyondFloat", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12, "height": 1e300}]})",
                 "level 3: zone 1 (SavePoint): \"height\" = 1e+300 must lie in -50..100"},
        BadLevel{"HugeZone", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12, "size": [1e9, 3, 1]}]})",
                 "level 3: zone 1 (SavePoint): \"size\" must be three numbers in 0..200"},
        BadLevel{"PropSpeedBeyondFloat", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12}],
                 "props": [{"kind": "MovingArrows", "at": 20, "side": 7, "speed": 1e39}]})",
                 "level 3: prop 1 (MovingArrows): \"speed\" = 1e+39 must lie in 0..10"},
        BadLevel{"SetPieceFarAway", R"({"level": 3, "pieces": ["start", "finish"],
                 "zones": [{"tag": "SavePoint", "at": 12}],
                 "setPieces": {"nitro": {"on": 1e30, "at": 20, "off": 30}}})",
                 "\"on\" = 1e+30 must lie in -50000..50000"},
        BadLevel{"HillsTooHigh", R"({"level": 3, "pieces": ["start", "finish"],
                 "terrain": {"seed": 4, "hills": 200}})",
                 "level 3: \"terrain\": \"hills\" = 200 must lie in 0..80"},
        BadLevel{"RoughnessPastOne", R"({"level": 3, "pieces": ["start", "finish"],
                 "terrain": {"roughness": 1.5}})",
                 "level 3: \"terrain\": \"roughness\" = 1.5 must lie in 0..1"},
        BadLevel{"WaterAboveTheGround", R"({"level": 3, "pieces": ["start", "finish"],
                 "terrain": {"water": 2}})",
                 "level 3: \"terrain\": \"water\" = 2 must lie in -100..0"},
        BadLevel{"SeedNotWhole", R"({"level": 3, "pieces": ["start", "finish"],
                 "terrain": {"seed": 1.5}})",
                 "level 3: \"terrain\": \"seed\" must be a whole number"},
        BadLevel{"SeedNegative", R"({"level": 3, "pieces": ["start", "finish"],
                 "terrain": {"seed": -1}})",
                 "level 3: \"terrain\": \"seed\" = -1 must lie in 0..999999"},
        BadLevel{"TerrainUnknownKey", R"({"level": 3, "pieces": ["start", "finish"],
                 "terrain": {"mountains": 3}})",
                 "level 3: \"terrain\": unknown field \"mountains\""},
        BadLevel{"TerrainNotAnObject", R"({"level": 3, "pieces": ["start", "finish"],
                 "terrain": 7})",
                 "level 3: \"terrain\": must be an object"},
        BadLevel{"TrackLongerThanTheBound", kTooLongTrack.c_str(),
                 "level 3: piece 51 \"straight length=1000\": the track is longer than 50000 m"},
        BadLevel{"LevelNumberOutOfRange",
                 R"({"level": -2147483648, "pieces": ["start", "finish"]})",
                 "level ?: \"level\" must be a number from 1 to 999"},
        BadLevel{
            "MedalsOutOfOrder",
            R"({"level": 3, "pieces": ["start", "finish"], "zones": [{"tag": "SavePoint", "at": 12}],
                 "medals": {"par": 30, "gold": 33, "silver": 31, "bronze": 40}})",
            "level 3: medals: needs par > 0 and 0 < gold < silver < bronze"},
        BadLevel{
            "MedalMissing",
            R"({"level": 3, "pieces": ["start", "finish"], "zones": [{"tag": "SavePoint", "at": 12}],
                 "medals": {"par": 30, "gold": 28, "silver": 33}})",
            "level 3: medals: missing field \"bronze\""},
        BadLevel{
            "MedalNotANumber",
            R"({"level": 3, "pieces": ["start", "finish"], "zones": [{"tag": "SavePoint", "at": 12}],
                 "medals": {"par": 30, "gold": "fast", "silver": 33, "bronze": 40}})",
            "level 3: medals: \"gold\" must be a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelFiles, ABadLevelFileStopsTheGameAtStartUpWithExitTwo) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "scene.json")
      << R"({ "objects": [ { "level": "bad.json", "name": "Level07" } ] })";
  std::ofstream(dir.path() / "bad.json")
      << R"({"level": 7, "pieces": ["start", "loop", "finish"]})";
  // A data folder of its own: the player's save is nothing a test may open.
  const std::string cmd = std::string(STUNTDRIVE_EXE) + " --headless --seconds 1 --data-dir " +
                          (dir.path() / "data").string() + " --scene " +
                          (dir.path() / "scene.json").string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << out;
  EXPECT_NE(out.find("Level07: level file bad.json: level 7: piece 2 \"loop\": missing field "
                     "\"radius\""),
            std::string::npos)
      << out;
}

}  // namespace
