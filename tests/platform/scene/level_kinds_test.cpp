// SPDX-License-Identifier: MIT
// The level data's own machinery: formulas, parts worked out and carried to their place, and the
// behaviours a level lends the objects its use names.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"
#include "platform/scene/level_formula.h"
#include "platform/scene/level_parts.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/test_world.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Covers level expansion from the smallest step upward. Formula strings are evaluated against
// named numbers, then prefab parts are expanded from JSON into an output array with or without a
// frame, and last a small level folder is built into a scene through SceneLibrary. Tables pair
// each input with its result or with a piece of the error text. Borrowed is registered before the
// tests run, because the files LendingLevel writes name it as a component type.
struct FormulaCase {
  const char* text;
  double want;
};

TEST(LevelFormula, WorksOutWhatTheKindsWrite) {
  const platform::FormulaValues v{{"hw", 5.0}, {"side", -7.0}, {"bar", 2.0}};
  // Comparisons and logic give 1 or 0: abs(side) > abs(hw) + 0.3 is 7 > 5.3, so 1. The chained
  // cases pin the grouping: 12 / 3 / 2 is 4 / 2 = 2, and 1 ? 2 : 3 ? 4 : 5 is 2 because the second
  // ? belongs to the else branch; grouped from the left it would be 4.
  const FormulaCase cases[] = {
      {"hw + 1.5", 6.5},
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"10 - 4 - 3", 3},  // left to right
      {"12 / 3 / 2", 2},
      {"-(hw + 1)", -6},
      {"abs(side) - hw", 2},
      {"min(hw, bar)", 2},
      {"max(hw, bar)", 5},
      {"abs(side) > abs(hw) + 0.3", 1},
      {"side > 0 ? 0.6 : -0.6", -0.6},
      {"hw <= 5", 1},
      {"hw >= 5.1", 0},
      {"hw == 5 && bar != 2", 0},
      {"hw < 1 || bar > 1", 1},
      {"!0", 1},
      {"1 ? 2 : 3 ? 4 : 5", 2},
      {"0 ? 2 : 0 ? 4 : 5", 5},
  };
  for (const FormulaCase& c : cases) {
    double out = 0.0;
    std::string why;
    EXPECT_TRUE(platform::evaluateFormula(c.text, v, out, why)) << c.text << ": " << why;
    EXPECT_DOUBLE_EQ(out, c.want) << c.text;
  }
}

TEST(LevelFormula, RefusesWhatItCannotWorkOutAndSaysWhy) {
  const platform::FormulaValues v{{"hw", 5.0}};
  // Dividing by zero is an error, not an infinity, and text left over after a complete value, as
  // in "hw 2", is refused instead of ignored.
  const std::pair<const char*, const char*> cases[] = {
      {"hw +", "a value expected"},      {"width", "unknown value \"width\""},
      {"hw / 0", "division by zero"},    {"abs(1, 2)", "unknown function abs of 2 values"},
      {"(hw", "missing \")\""},          {"hw 2", "unexpected \"2\""},
      {"hw ? 1", "\"?\" without \":\""},
  };
  for (const auto& [text, why] : cases) {
    double out = 0.0;
    std::string got;
    EXPECT_FALSE(platform::evaluateFormula(text, v, out, got)) << text;
    EXPECT_NE(got.find(why), std::string::npos) << text << ": " << got;
  }
}

// A frame turned a quarter to the left (forward is -x) and lifted, as a curve would hold it.
platform::PlaceFrame turned() {
  platform::PlaceFrame f;
  f.origin = {10, 2, 30};
  // A local (x, y, z) lands at origin + x * right + y * up + z * forward. Right cross up must
  // equal forward, here (0, 0, 1) x (0, 1, 0) = (-1, 0, 0), or the frame would mirror its parts.
  f.right = {0, 0, 1};
  f.up = {0, 1, 0};
  f.forward = {-1, 0, 0};
  return f;
}

glm::vec3 at(const json& p) { return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()}; }

TEST(LevelParts, PartsAreWorkedOutNamedAndCarriedIntoTheFrame) {
  // A string that starts with "=" becomes a number, ${name} is replaced inside text, and "when"
  // decides whether a part stays. With bar = 2, "bar > 1" keeps the Arm while "bar > 3" drops
  // Gone, so three of the four parts remain.
  const json prefab = json::parse(R"([
    {"name": "${name}", "position": [0, "=height", 0],
     "components": [{"type": "Box", "size": ["=bar", 1, 1]},
                    {"when": "bar > 5", "type": "Never"}],
     "children": [{"name": "Inner", "position": [1, 0, 0]},
                  {"when": "0", "name": "Dropped"}]},
    {"when": "bar > 1", "name": "${name}Arm", "position": [2, 0, 0]},
    {"when": "bar > 3", "name": "${name}Gone"},
    {"name": "${name}Key", "keys": [{"$point": [0, 0, 1]}, 7]}
  ])");
  platform::PlaceValues v;
  v.numbers = {{"height", 3.0}, {"bar", 2.0}};
  v.texts = {{"name", "Fan4"}};
  const platform::PlaceFrame f = turned();
  json out = json::array();
  std::string why;
  ASSERT_TRUE(platform::placeParts(prefab, v, &f, out, why)) << why;
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0]["name"], "Fan4");
  EXPECT_EQ(out[1]["name"], "Fan4Arm");
  EXPECT_EQ(out[2]["name"], "Fan4Key");
  EXPECT_EQ(out[0]["components"].size(), 1u) << "a component whose when fails is left out";
  EXPECT_EQ(out[0]["components"][0]["size"][0], 2.0);
  ASSERT_EQ(out[0]["children"].size(), 1u);
  EXPECT_EQ(out[0]["children"][0]["position"], json::array({1, 0, 0}))
      << "a child keeps its pose in its parent's frame";
  // Local (0, 3, 0), with the height worked out as 3, goes three along up from (10, 2, 30) to (10,
  // 5, 30).
  EXPECT_LT(glm::distance(at(out[0]["position"]), glm::vec3(10, 5, 30)), 1e-5f);
  EXPECT_LT(glm::distance(at(out[1]["position"]), glm::vec3(10, 2, 32)), 1e-5f)
      << "two metres to the frame's right";
  // Turned with the frame: its forward is the frame's.
  const glm::vec3 forward = platform::eulerToQuat(at(out[0]["rotation"])) * glm::vec3(0, 0, 1);
  // The prefab part states no rotation, so the one read here comes from the frame. Directions are
  // compared because different Euler angles can describe the same turn.
  EXPECT_LT(glm::distance(forward, f.forward), 1e-5f);
  const json& keys = out[2]["keys"];
  ASSERT_EQ(keys.size(), 4u) << "a point is three numbers in the list";
  // Local (0, 0, 1) is one step along forward: 10 - 1 = 9 on x, the rest as in the origin.
  EXPECT_LT(glm::distance(glm::vec3(keys[0], keys[1], keys[2]), glm::vec3(9, 2, 30)), 1e-5f);
  EXPECT_EQ(keys[3], 7);
}

TEST(LevelParts, UnplacedPartsKeepTheirPoses) {
  const json prefab = json::parse(R"([{"name": "${name}", "position": [1, 2, 3]}])");
  platform::PlaceValues v;
  v.texts = {{"name", "Sky"}};
  json out = json::array();
  std::string why;
  ASSERT_TRUE(platform::placeParts(prefab, v, nullptr, out, why)) << why;
  EXPECT_EQ(out[0]["position"], json::array({1, 2, 3}));
  // With no frame nothing is turned, so no rotation key is added to the part.
  EXPECT_FALSE(out[0].contains("rotation"));
}

TEST(LevelParts, ABadPartSaysWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([{"name": "${nope}"}])", "unknown text \"nope\""},
      {R"([{"name": "${name"}])", "\"${\" without \"}\""},
      {R"([{"name": "x", "position": [0, "=wide", 0]}])", "unknown value \"wide\""},
      {R"([{"name": "x", "when": 1}])", "\"when\" must be a formula"},
      {R"([{"name": "x", "position": [0, 1]}])", "\"position\" must be three numbers"},
      {R"([7])", "a prefab's parts are objects"},
  };
  for (const auto& [text, want] : cases) {
    platform::PlaceValues v;
    // Only the text "name" is defined and there are no numbers, so ${nope} and "=wide" fail at the
    // lookup and not in the syntax.
    v.texts = {{"name", "A"}};
    const platform::PlaceFrame f;
    json out = json::array();
    std::string why;
    EXPECT_FALSE(platform::placeParts(json::parse(text), v, &f, out, why)) << text;
    EXPECT_NE(why.find(want), std::string::npos) << text << ": " << why;
  }
}

// What a set piece lends the car: a behaviour pointing back into the level.
class Borrowed : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> target;
  platform::Handle<platform::SceneObject> elsewhere;
};
// The strings are the keys that a component entry or a "lends" entry uses for these members.
STUNTDRIVE_REFLECT(Borrowed) {
  r.field("target", &Borrowed::target);
  r.field("elsewhere", &Borrowed::elsewhere);
}
// The comma expression runs the registration while statics are initialised, before a test builds a
// scene that names the type. Nothing reads the constant itself.
[[maybe_unused]] const bool borrowedRegistered = (stuntdriveRegisterBorrowed(), true);

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// step reads it. The folder has to exist already.
void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// A level folder of its own: a kinds table with one set piece that lends a Borrowed, its part
// written out in the table rather than in a prefab file.
struct LendingLevel {
  testing_support::TempDir dir;
  // carriedBy is pasted straight after the level's name in the scene JSON, so it is either empty
  // or starts with a comma.
  explicit LendingLevel(const std::string& carriedBy) {
    fs::create_directories(dir.path() / "prefabs");
    write(dir.path() / "prefabs" / "thing.json",
          R"([{"name": "${name}", "position": [0, "=height", 0]}])");
    write(dir.path() / "kinds.json", R"({"catchTag": "Catch",
      "zones": {"Save": {"prefab": "prefabs/thing.json", "anchor": "across", "size": ["span", 1, 1]}},
      "requiredZones": [], "parts": {"thing": {"name": "Thing", "prefab": [{"name": "${name}", "position": [0, "=height", 0]}]}},
      "setPieces": [{"key": "show", "steps": [{"part": "thing",
        "lends": [{"type": "Borrowed", "target": "./SetPieces/Thing", "elsewhere": "Car/Seat"}]}]}]})");
    write(dir.path() / "lv.json",
          R"({"level": 1, "pieces": ["start", "straight length=40", "finish"],
      "zones": [{"tag": "Save", "at": 20}], "setPieces": {"show": {"at": 30}}})");
    // The level comes first and Car second, an order that build.roots[1] below relies on. Car has
    // a Borrowed of its own, which shows whether a lent one is added beside it or merged into it.
    write(dir.path() / "scene.json", R"({"objects": [
      {"level": "lv.json", "name": "L1")" +
                                         carriedBy + R"(},
      {"name": "Car", "components": [{"type": "Borrowed"}], "children": [{"name": "Seat"}]}]})");
  }
};

TEST(LevelLends, TheNamedObjectsCarryTheSetPieceBehavioursPointingIntoTheLevel) {
  LendingLevel level(R"(, "carriedBy": ["Car"])");
  platform::World world;
  platform::SceneLibrary lib(level.dir.path(), {"scene.json"});
  platform::SceneBuild build;
  std::vector<std::string> errors;
  ASSERT_TRUE(lib.build(world, 0, build, errors)) << errors[0];
  world.replaceScene(std::move(build));
  platform::SceneObject* car = world.findRoot("Car");
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->components().size(), 2u) << "the car's own, then the lent one after it";
  auto* lent = dynamic_cast<Borrowed*>(car->components()[1].get());
  ASSERT_NE(lent, nullptr);
  ASSERT_TRUE(lent->target);
  EXPECT_EQ(lent->target->path(), "L1/SetPieces/Thing") << "./ is the level root, not the car";
  ASSERT_TRUE(lent->elsewhere);
  EXPECT_EQ(lent->elsewhere->path(), "Car/Seat");
}

TEST(LevelLends, ALevelWithoutCarriersLendsNothingAndAMissingCarrierIsAnError) {
  {
    LendingLevel level("");
    platform::World world;
    platform::SceneLibrary lib(level.dir.path(), {"scene.json"});
    platform::SceneBuild build;
    std::vector<std::string> errors;
    ASSERT_TRUE(lib.build(world, 0, build, errors)) << errors[0];
    // The roots are read from the build itself, with no replaceScene needed. The one component is
    // the Borrowed written in the scene.
    EXPECT_EQ(build.roots[1]->components().size(), 1u);
  }
  LendingLevel level(R"(, "carriedBy": ["Bus"])");
  platform::World world;
  platform::SceneLibrary lib(level.dir.path(), {"scene.json"});
  platform::SceneBuild build;
  std::vector<std::string> errors;
  EXPECT_FALSE(lib.build(world, 0, build, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("L1: carriedBy: no object at \"Bus\""), std::string::npos) << errors[0];
}

}  // namespace
