// SPDX-License-Identifier: MIT
// Every kind in the kinds table placed on a plain road, on either side and where it stands by
// default: a placed prop's parts hang together and reach the deck (nothing turns or hangs in
// the air beside the road), and what spans the road over the car (a gate's bar, a gantry, a
// sign) leaves the chase camera room to pass under it. Zones and their pickups float by design.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene/level_file.h"
#include "platform/vehiclekit/chase_camera.h"
#include "tests/support/test_world.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

constexpr float kHalfWidth = 5.0f;  // the test road is 10 m wide
constexpr double kAt = 60.0;        // where the kind stands, metres along the road
constexpr float kTouch = 0.05f;     // boxes this close touch

struct Box {
  std::string name;
  glm::vec3 lo, hi;
};

bool touch(const Box& a, const Box& b) {
  for (int k = 0; k < 3; ++k)
    if (a.lo[k] > b.hi[k] + kTouch || b.lo[k] > a.hi[k] + kTouch) return false;
  return true;
}

glm::vec3 vec(const json& j) {
  return j.is_array() ? glm::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>())
                      : glm::vec3(0.0f);
}

// The drawn boxes of an object and its children. The road runs straight along +z from the
// level root's origin, so the root's frame is the road's and every box is axis-aligned in it.
void boxes(const json& o, glm::vec3 at, std::vector<Box>& out) {
  at += vec(o.value("position", json()));
  for (const json& c : o.value("components", json::array()))
    if (c.value("type", "") == "MeshRenderer" && c.contains("size")) {
      const glm::vec3 half = vec(c["size"]) * 0.5f;
      const bool flat = c.value("shape", "") == "plane";
      out.push_back({o["name"], at - glm::vec3(half.x, flat ? 0 : half.y, half.z),
                     at + glm::vec3(half.x, flat ? 0 : half.y, half.z)});
    }
  for (const json& ch : o.value("children", json::array())) boxes(ch, at, out);
}

json readLevelData(const std::string& name) {
  std::ifstream in(testing_support::assetsDir() / "levels" / name);
  return json::parse(in);
}

// The parts one placement expands to, in the road's frame (the road's middle is x = 0, its
// surface y = 0, the place z = 0).
std::vector<json> placed(const std::string& list, const json& entry, std::string& why) {
  json doc = {{"level", 1},
              {"width", 2 * kHalfWidth},
              {"pieces", {"start length=30", "straight length=120", "finish"}},
              {"zones", {{{"tag", "SavePoint"}, {"at", 20}}}}};
  if (list == "zones")
    doc["zones"].push_back(entry);
  else if (list == "props")
    doc["props"] = json::array({entry});
  else if (list == "setPieces")
    doc["setPieces"] = entry;
  static const platform::KindsTable kinds = [] {
    const platform::LevelDataReader read = [](const std::string& n, json& out, std::string&) {
      out = readLevelData(n);
      return true;
    };
    platform::KindsTable t;
    std::string bad;
    EXPECT_TRUE(platform::loadKindsTable(read, t, bad)) << bad;
    return t;
  }();
  json root;
  if (!platform::expandLevel(doc, "test", kinds, root, why)) return {};
  std::vector<json> out;
  const double along = kAt - platform::kStartDistance;  // the root's origin is the start point
  auto shift = [&](json o) {
    glm::vec3 p = vec(o.value("position", json()));
    p.z -= static_cast<float>(along);
    o["position"] = {p.x, p.y, p.z};
    return o;
  };
  for (const json& c : root["children"]) {
    if (list == "zones" && c.value("tag", "") == entry["tag"] && c["name"] != "SavePoint")
      out.push_back(shift(c));
    if (list == "track" && c.value("tag", "") == entry["tag"]) out.push_back(c);
    if (list == "props" && c["name"] == "Props")
      for (const json& p : c.value("children", json::array())) out.push_back(shift(p));
    if (list == "setPieces" && c["name"] == "SetPieces")
      for (const json& p : c.value("children", json::array())) out.push_back(shift(p));
  }
  return out;
}

// Parts that hang together and reach the deck (its top and slab, out to just past its edges).
void expectHeld(const std::vector<json>& parts, const std::string& what) {
  std::vector<Box> all;
  for (const json& p : parts) boxes(p, glm::vec3(0.0f), all);
  if (all.empty()) return;  // a trigger the player does not see
  const Box deck{"deck", {-kHalfWidth - 0.5f, -0.6f, -50}, {kHalfWidth + 0.5f, 0.0f, 50}};
  std::vector<bool> held(all.size(), false);
  bool grew = true;
  for (std::size_t i = 0; i < all.size(); ++i) held[i] = touch(all[i], deck);
  while (grew) {
    grew = false;
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t k = 0; k < all.size() && !held[i]; ++k)
        if (held[k] && touch(all[i], all[k])) held[i] = grew = true;
  }
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_TRUE(held[i]) << what << ": " << all[i].name << " from (" << all[i].lo.x << ", "
                         << all[i].lo.y << ") to (" << all[i].hi.x << ", " << all[i].hi.y
                         << ") is held by nothing";
}

// A bar across the car's path (wider than the car, over the road's middle) stands above the
// chase camera's height.
void expectClear(const std::vector<json>& parts, const std::string& what) {
  std::vector<Box> all;
  for (const json& p : parts) boxes(p, glm::vec3(0.0f), all);
  const float camera = platform::ChaseCamera{}.height + 1.0f;  // the car's pivot over the road
  for (const Box& b : all)
    if (b.lo.x < -1.0f && b.hi.x > 1.0f && b.hi.x - b.lo.x > 2.5f && b.lo.y > 0.1f) {
      EXPECT_GT(b.lo.y, camera + 0.5f)
          << what << ": " << b.name << " hangs over the road at " << b.lo.y << " m";
    }
}

TEST(PlacedKinds, EveryPropStandsOnTheRoadOrIsHeldFromItsEdge) {
  const json kinds = readLevelData("kinds.json");
  for (auto it = kinds["props"].begin(); it != kinds["props"].end(); ++it) {
    const std::string anchor = it->value("anchor", "road");
    if (anchor == "none") continue;
    // A kind on the road stays on the deck; one held from the deck's edge stands beside it.
    const std::vector<float> sides =
        anchor == "edge" ? std::vector<float>{0.0f, 7.5f, -7.5f} : std::vector<float>{0, 2, -2};
    for (float side : sides) {
      const std::string what = it.key() + " at side " + std::to_string(side);
      std::string why;
      const std::vector<json> parts =
          placed("props", {{"kind", it.key()}, {"at", kAt}, {"side", side}}, why);
      ASSERT_TRUE(why.empty()) << what << ": " << why;
      ASSERT_FALSE(parts.empty()) << what;
      expectHeld(parts, what);
      expectClear(parts, what);
    }
  }
}

TEST(PlacedKinds, EveryZoneAndSetPieceLeavesTheChaseCameraRoom) {
  const json kinds = readLevelData("kinds.json");
  for (auto it = kinds["zones"].begin(); it != kinds["zones"].end(); ++it) {
    std::string why;
    const std::vector<json> parts = placed("zones", {{"tag", it.key()}, {"at", kAt}}, why);
    ASSERT_TRUE(why.empty()) << it.key() << ": " << why;
    ASSERT_FALSE(parts.empty()) << it.key();
    expectClear(parts, it.key());
  }
  // The zones every track gets (the half-way gate and the finish), wherever they stand.
  for (const json& z : kinds["trackZones"]) {
    const std::string tag = z["kind"]["texts"]["tag"];
    std::string why;
    const std::vector<json> parts = placed("track", {{"tag", tag}}, why);
    ASSERT_TRUE(why.empty()) << tag << ": " << why;
    ASSERT_FALSE(parts.empty()) << tag;
    expectClear(parts, tag);
  }
  // Each set piece with every part it may have, around the same place.
  const json pieces = json::parse(R"({
    "anim": {"zone": 50, "cubes": [{"at": 60, "side": 3}], "lift": {"at": 65, "side": 2},
             "fire": [{"at": 70, "side": -2}]},
    "nitro": {"on": 50, "at": 60, "off": 90},
    "waterfall": {"zone": 50, "at": 60},
    "engine": {"at": 60, "side": 3}})");
  for (const json& sp : kinds["setPieces"]) {
    const std::string key = sp["key"];
    ASSERT_TRUE(pieces.contains(key)) << "a set piece this test does not place: " << key;
    std::string why;
    const std::vector<json> parts = placed("setPieces", {{key, pieces[key]}}, why);
    ASSERT_TRUE(why.empty()) << key << ": " << why;
    ASSERT_FALSE(parts.empty()) << key;
    expectClear(parts, key);
  }
}

}  // namespace
