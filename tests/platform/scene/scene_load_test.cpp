// SPDX-License-Identifier: MIT
// Scene loads: one load per frame however often it is asked for, run-long objects, Instance
// handles, and scene files that are checked in full before they replace anything.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/behaviour.h"
#include "platform/engine/reflection.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/text.h"
#include "tests/support/test_world.h"

using platform::Handle;
using platform::SceneLibrary;
using platform::SceneObject;
using platform::World;
using testing_support::TempDir;

// Test-only classes, registered like the game's own so scene files can name them.
class Singleton : public platform::Behaviour {
 public:
  // Shared by all Singletons and longer-lived than any World, so it has to be a Handle: it reads
  // empty once the object is gone, where a raw pointer would dangle.
  static inline Handle<Singleton> Instance;

 protected:
  // The last one to wake wins, which is how a reloaded scene replaces the handle left by the
  // previous one.
  void onWake() override { Instance = this; }
};
// No scene fields, but the class still has to be registered under its name for a scene file to use
// it.
STUNTDRIVE_REFLECT(Singleton) {}

// Holds one of each kind of field the loader tests need: a reference to a component, a list of
// references to objects, and a float.
class Pointer : public platform::Behaviour {
 public:
  // Left out of the reflected fields on purpose of the table below: it is registered as the static
  // Chooser.scale, a float where a whole number is required.
  static inline float scale = 1;
  Handle<platform::Text> label;
  std::vector<Handle<SceneObject>> targets;
  float amount = 0;
};
// These names are the JSON keys and also appear in load errors, as in "Pointer.targets", so
// renaming one changes the messages expected below.
STUNTDRIVE_REFLECT(Pointer) {
  r.field("label", &Pointer::label);
  r.field("targets", &Pointer::targets);
  r.field("amount", &Pointer::amount);
}

namespace {

// The level a scene's "levelChosenBy" reads, as the menu's choice is read in the game.
std::int32_t chosenLevel = 0;

// The test's own classes, beside the game's.
[[maybe_unused]] const bool testClassesRegistered = [] {
  stuntdriveRegisterSingleton();
  stuntdriveRegisterPointer();
  // The address is registered, not the value, so assigning chosenLevel in a test changes what the
  // next load reads.
  platform::Registry::instance().addStatic("Chooser", "level", &chosenLevel);
  platform::Registry::instance().addStatic("Chooser", "scale", &Pointer::scale);
  return true;
}();

// Parent folders are made first, so "sub/ok.json" can be written directly. An existing file is
// replaced, which lets the loops below reuse one x.json for case after case.
void write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

const char* kSingletonScene = R"({"objects": [
  {"name": "Kept", "keepForRun": true},
  {"name": "One", "components": [{"type": "Singleton"}]}
]})";

struct Scenes {
  TempDir dir;
  World world;
  SceneLibrary library;
  int loadErrors = 0;
  Scenes() : library(dir.path(), {"first.json", "second.json", "bad.json"}) {
    write(dir.path() / "first.json", kSingletonScene);
    write(dir.path() / "second.json", R"({"objects": [{"name": "Two"}]})");
    write(dir.path() / "bad.json",
          R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    world.setSceneProvider(library.provider(world));
    // The callback holds this, so a Scenes must stay where it was built for as long as its world
    // can report an error.
    world.onLoadError = [this](const std::string&) { ++loadErrors; };
  }
};

TEST(SceneLoad, ManyRequestsInOneFrameMakeOneLoadAndKeepTheRunLongObject) {
  Scenes s;
  ASSERT_TRUE(s.world.loadNow(0));
  SceneObject* kept = s.world.findRoot("Kept");
  ASSERT_NE(kept, nullptr);
  // Taken after the first load, so the difference measured below belongs to the ten requests
  // alone.
  const auto loads = s.world.loadCount();
  for (int i = 0; i < 10; ++i) s.world.requestLoad(1);
  EXPECT_EQ(s.world.activeSceneIndex(), 0) << "a request waits for the end of the frame";
  s.world.frame(1.0 / 60);
  EXPECT_EQ(s.world.loadCount(), loads + 1);
  EXPECT_EQ(s.world.activeSceneIndex(), 1);
  EXPECT_EQ(s.world.findRoot("Kept"), kept) << "the same object, not a new copy";
  EXPECT_NE(s.world.findRoot("Two"), nullptr);
  EXPECT_EQ(s.world.findRoot("One"), nullptr);
}

TEST(SceneLoad, InstanceReadsEmptyOnceItsObjectIsDestroyed) {
  Scenes s;
  ASSERT_TRUE(s.world.loadNow(0));
  // The handle is set in onWake, so this also shows that loadNow has woken the new objects by the
  // time it returns.
  ASSERT_TRUE(Singleton::Instance);
  s.world.requestLoad(1);
  s.world.frame(1.0 / 60);
  EXPECT_FALSE(Singleton::Instance) << "a scene without it leaves no dangling Instance";
  EXPECT_EQ(Singleton::Instance.get(), nullptr);
  // second.json has no Singleton, so only going back to scene 0 creates a new One, whose onWake
  // fills the handle again.
  s.world.requestLoad(0);
  s.world.frame(1.0 / 60);
  EXPECT_TRUE(Singleton::Instance) << "the reloaded scene publishes its own";
}

TEST(SceneLoad, ABadFileKeepsTheSceneThatWasRunning) {
  Scenes s;
  ASSERT_TRUE(s.world.loadNow(1));
  // bad.json names a component type that is not registered. The load fails while it is being
  // built, so the active index and the objects of scene 1 stay as they were.
  s.world.requestLoad(2);
  s.world.frame(1.0 / 60);
  EXPECT_EQ(s.loadErrors, 1);
  EXPECT_EQ(s.world.activeSceneIndex(), 1);
  EXPECT_NE(s.world.findRoot("Two"), nullptr);
}

TEST(SceneFile, ReferencesResolveByPathRelativePathAndIndex) {
  TempDir dir;
  // From Holder, "../Label" climbs to Canvas and down to Label, "." is Holder itself, and
  // "Canvas/#0" takes the first child of Canvas by number, again Label. The null is a deliberate
  // empty entry.
  write(dir.path() / "refs.json", R"({"objects": [
    {"name": "Canvas", "children": [
      {"name": "Label", "components": [{"type": "Text", "text": "hi"}]},
      {"name": "Holder", "components": [{"type": "Pointer", "amount": 2.5,
        "label": "Canvas/Label", "targets": ["../Label", ".", "Canvas/#0", null]}]}
    ]}
  ]})");
  World world;
  SceneLibrary lib(dir.path());
  platform::SceneBuild build;
  std::vector<std::string> errors;
  // Building only fills build and errors; the world's scene changes when replaceScene takes the
  // finished build.
  ASSERT_TRUE(lib.buildFile(world, dir.path() / "refs.json", build, errors)) << errors[0];
  world.replaceScene(std::move(build));
  SceneObject* holder = world.findRoot("Canvas")->findChild("Holder");
  SceneObject* label = world.findRoot("Canvas")->findChild("Label");
  auto* p = holder->getComponent<Pointer>();
  EXPECT_EQ(p->amount, 2.5f);
  // The path names an object, but the field's type is a Handle to Text, so the loader looks up
  // that component on the object.
  EXPECT_EQ(p->label.get(), label->getComponent<platform::Text>());
  ASSERT_EQ(p->targets.size(), 4u);
  EXPECT_EQ(p->targets[0].get(), label);
  EXPECT_EQ(p->targets[1].get(), holder);
  // Numbers count from zero. The null after it keeps its slot, so the list has four entries and
  // not three.
  EXPECT_EQ(p->targets[2].get(), label);
  EXPECT_EQ(p->targets[3].get(), nullptr);
}

TEST(SceneFile, PrefabUsesOverrideAndMergeTheirPrefab) {
  TempDir dir;
  write(dir.path() / "sign.json", R"({"name": "Sign", "tag": "Anim", "components": [
    {"type": "Text", "text": "base", "fontSize": 12}], "children": [{"name": "Pole"}]})");
  // Left overrides one Text field, adds Lamp and changes Pole by name. Right changes only its name
  // and active flag, so it shows what the prefab gives when nothing else is overridden.
  write(dir.path() / "scene.json", R"({"objects": [
    {"prefab": "sign.json", "name": "Left", "position": [1, 2, 3],
     "components": [{"type": "Text", "text": "left"}],
     "children": [{"name": "Lamp"}, {"name": "Pole", "tag": "half", "position": [0, 4, 0]}]},
    {"prefab": "sign.json", "name": "Right", "active": false}
  ]})");
  World world;
  SceneLibrary lib(dir.path());
  platform::SceneBuild build;
  std::vector<std::string> errors;
  ASSERT_TRUE(lib.buildFile(world, dir.path() / "scene.json", build, errors)) << errors[0];
  world.replaceScene(std::move(build));
  SceneObject* left = world.findRoot("Left");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->tag(), "Anim");
  EXPECT_EQ(left->transform().position(), glm::vec3(1, 2, 3));
  auto* text = left->getComponent<platform::Text>();
  EXPECT_EQ(text->text, "left");
  EXPECT_EQ(text->fontSize, 12) << "fields the use does not name keep the prefab's values";
  EXPECT_EQ(left->components().size(), 1u) << "merged, not added twice";
  ASSERT_NE(left->findChild("Pole"), nullptr);
  EXPECT_EQ(left->findChild("Pole")->tag(), "half") << "a child of the same name is overridden";
  EXPECT_EQ(left->findChild("Pole")->transform().localPosition(), glm::vec3(0, 4, 0));
  EXPECT_EQ(left->childCount(), 2u) << "Pole merged, Lamp added";
  EXPECT_NE(left->findChild("Lamp"), nullptr);
  // Right gets its own copy of the prefab: the "half" tag that Left put on its Pole does not reach
  // it, and an object with no tag in its file reads "Untagged".
  EXPECT_EQ(world.findRoot("Right")->findChild("Pole")->tag(), "Untagged");
  EXPECT_FALSE(world.findRoot("Right")->activeSelf());
  EXPECT_EQ(world.findRoot("Right")->getComponent<platform::Text>()->text, "base");
}

// One row of the table: a label that also becomes the test's name, the file's text, and a piece of
// the error the load must give.
struct BadFile {
  const char* what;
  const char* json;  // nullptr: the file does not exist
  const char* message;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class BadSceneFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadSceneFile, NamesFileObjectAndField) {
  const BadFile& c = GetParam();
  TempDir dir;
  if (c.json) write(dir.path() / "x.json", c.json);
  World world;
  SceneLibrary lib(dir.path());
  platform::SceneBuild build;
  std::vector<std::string> errors;
  EXPECT_FALSE(lib.buildFile(world, dir.path() / "x.json", build, errors));
  // The errors are joined because a file can have several, and a row only asks that its message is
  // among them.
  std::string all;
  for (const auto& e : errors) all += e + "\n";
  EXPECT_NE(all.find(c.message), std::string::npos) << "got:\n" << all;
  // A failed build hands back no roots, so a half-built tree cannot be installed by mistake.
  EXPECT_TRUE(build.roots.empty());
}

// Objects inside objects, deeper than the loader follows.
std::string nestedChildren(int levels) {
  // The two halves grow together, one opening for each closing. With levels = 1 the result is an
  // object N holding Leaf, so the depth is always levels + 1.
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += R"({"name": "N", "children": [)";
    close += "]}";
  }
  return R"({"objects": [)" + open + R"({"name": "Leaf"})" + close + "]}";
}
// 300 wrappers and the Leaf make 301 nested objects, over the limit of 256. BadFile stores only
// the pointer from c_str(), so this string and the next have to live for the whole run.
const std::string kDeepChildren = nestedChildren(300);
// The expected message names no object or field: nesting this deep is refused for the file as a
// whole, before the list is matched against "targets".
const std::string kDeepLists =
    R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "targets": )" +
    std::string(100000, '[') + std::string(100000, ']') + "}]}]}";

// textindicator is left out while the other two references are given, so the error must come from
// the missing required field.
const char* kSplashWithout = R"({"objects": [{"name": "S", "components": [
  {"type": "LoadingSplash1", "speed": 20, "textloading": "S", "loadingbar": "S"}]}]})";

INSTANTIATE_TEST_SUITE_P(
    Table, BadSceneFile,
    ::testing::Values(
        BadFile{"missing file", nullptr, "x.json: cannot be read"},
        BadFile{"not json", "{\n\"objects\": [\n", "x.json: line 3: not valid JSON"},
        BadFile{"no objects", "{}", "x.json: a scene file is an object with an \"objects\" list"},
        BadFile{"no name", R"({"objects": [{"tag": "x"}]})",
                "x.json: (root): every object needs a \"name\""},
        BadFile{"unknown key", R"({"objects": [{"name": "A", "colour": 1}]})",
                "x.json: A: unknown key \"colour\""},
        BadFile{
            "unknown component",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
            "x.json: A/B: unknown component \"Nope\""},
        BadFile{"unknown field",
                R"({"objects": [{"name": "A", "components": [{"type": "Text", "fontSizee": 3}]}]})",
                "x.json: A: Text.fontSizee: unknown field"},
        BadFile{
            "wrong type",
            R"({"objects": [{"name": "A", "components": [{"type": "Text", "fontSize": "big"}]}]})",
            "x.json: A: Text.fontSize: expected integer, found \"big\""},
        BadFile{
            "bad enum name",
            R"({"objects": [{"name": "A", "components": [{"type": "Image", "fill": "diagonal"}]}]})",
            "x.json: A: Image.fill: expected one of \"whole\" \"horizontal\" \"vertical\", found "
            "\"diagonal\""},
        BadFile{
            "dangling reference",
            R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "targets": ["A/Nowhere"]}]}]})",
            "x.json: A: Pointer.targets: no object at \"A/Nowhere\""},
        BadFile{
            "reference lacks the component",
            R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "label": "A"}]}]})",
            "x.json: A: Pointer.label: \"A\" has no Text"},
        BadFile{"required reference empty", kSplashWithout,
                "x.json: S: LoadingSplash1.textindicator: required reference is empty"},
        BadFile{"kept child",
                R"({"objects": [{"name": "A", "children": [{"name": "B", "keepForRun": true}]}]})",
                "x.json: A/B: only a root object can be kept for the run"},
        BadFile{"missing prefab", R"({"objects": [{"prefab": "nope.json", "name": "A"}]})",
                "x.json: (root): prefab \"nope.json\" cannot be read"},
        BadFile{
            "index beyond any number",
            R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "targets": ["#99999999999999999999999", "A/#99999999999999999999999"]}]}]})",
            "x.json: A: Pointer.targets: no object at \"#99999999999999999999999\""},
        BadFile{
            "number beyond double",
            R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "amount": 1e400}]}]})",
            "x.json: not usable JSON (number overflow"},
        BadFile{
            "number beyond float",
            R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "amount": -1e300}]}]})",
            "x.json: A: Pointer.amount: -1e+300 is out of range"},
        BadFile{"position beyond float",
                R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
                "x.json: A: \"position\" must be [x, y, z]"},
        BadFile{
            "integer beyond 64 bits signed",
            R"({"objects": [{"name": "A", "components": [{"type": "Text", "fontSize": 18446744073709551615}]}]})",
            "x.json: A: Text.fontSize: 18446744073709551615 is out of range"},
        BadFile{"children too deep", kDeepChildren.c_str(),
                "objects nest more than 256 levels deep"},
        BadFile{"lists too deep", kDeepLists.c_str(), "x.json: nests lists and objects more than"},
        BadFile{"prefab at an absolute path",
                R"({"objects": [{"prefab": "/etc/passwd", "name": "A"}]})",
                "x.json: (root): prefab \"/etc/passwd\" must be a path relative to the scene's "
                "folder"},
        BadFile{"prefab device", R"({"objects": [{"prefab": "/dev/zero", "name": "A"}]})",
                "prefab \"/dev/zero\" must be a path relative"},
        BadFile{"prefab outside the folder",
                R"({"objects": [{"prefab": "../../../../../../../../etc/passwd", "name": "A"}]})",
                "lies outside the game's scene and level folders"},
        BadFile{"level file outside the folders",
                R"({"objects": [{"level": "../../../../../../../../etc/passwd", "name": "L"}]})",
                "x.json: L: level file ../../../../../../../../etc/passwd lies outside"},
        BadFile{"level file at a device", R"({"objects": [{"level": "/dev/zero", "name": "L"}]})",
                "x.json: L: level file /dev/zero must be a path relative"}),
    [](const auto& info) {
      std::string n = info.param.what;
      // GoogleTest accepts only letters, digits and underscores in these names, so "not json"
      // becomes not_json; two labels must not end up the same. The cast matters because isalnum is
      // undefined for negative char values.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Files that a prefab name can reach inside the folder but that are not scene data: a link out
// of it, a device behind a link, a folder, a file too big to be one of ours.
TEST(SceneFile, PrefabsAreOnlySmallRegularFilesInsideTheSceneFolders) {
  TempDir dir;
  TempDir elsewhere;
  namespace fs = std::filesystem;
  // A well-formed prefab, so the link to it can only be refused for where it leads and not for
  // what it holds.
  write(elsewhere.path() / "secret.json", R"({"name": "Secret"})");
  fs::create_symlink(elsewhere.path() / "secret.json", dir.path() / "linked.json");
  // Reading this would never reach an end, so it has to be refused by its resolved path before any
  // content is read.
  fs::create_symlink("/dev/zero", dir.path() / "zero.json");
  fs::create_directory(dir.path() / "folder.json");
  write(dir.path() / "huge.json", R"({"name": "Huge"})");
  // 16 << 20 is 16777216 bytes, so one more is the smallest size over the limit. The added bytes
  // are zeros and not valid JSON, yet the error must speak of size, which means the size is
  // checked before parsing.
  fs::resize_file(dir.path() / "huge.json", (16u << 20) + 1);
  write(dir.path() / "sub" / "ok.json", R"({"name": "Fine"})");
  const std::pair<const char*, const char*> cases[] = {
      {"linked.json", "prefab \"linked.json\" lies outside the game's scene and level folders"},
      {"zero.json", "prefab \"zero.json\" lies outside the game's scene and level folders"},
      {"folder.json", "prefab \"folder.json\" is not a regular file"},
      {"huge.json", "prefab \"huge.json\" is larger than 16 MB"},
  };
  for (const auto& [prefab, message] : cases) {
    write(dir.path() / "x.json",
          std::string(R"({"objects": [{"prefab": ")") + prefab + R"(", "name": "A"}]})");
    World world;
    SceneLibrary lib(dir.path());
    platform::SceneBuild build;
    std::vector<std::string> errors;
    EXPECT_FALSE(lib.buildFile(world, dir.path() / "x.json", build, errors)) << prefab;
    ASSERT_EQ(errors.size(), 1u) << prefab;
    EXPECT_NE(errors[0].find(message), std::string::npos) << errors[0];
  }
  // The same folders still serve a prefab in a subfolder, reached through "..".
  write(dir.path() / "sub" / "x.json", R"({"objects": [{"prefab": "../sub/ok.json"}]})");
  World world;
  SceneLibrary lib(dir.path());
  platform::SceneBuild build;
  std::vector<std::string> errors;
  // The ".." is taken from the folder of the file that uses the prefab: from sub it goes up to dir
  // and back into sub. The use gives no name, so the prefab's "Fine" serves as the required one.
  EXPECT_TRUE(lib.buildFile(world, dir.path() / "sub" / "x.json", build, errors))
      << (errors.empty() ? "" : errors[0]);
}

// Prefabs that multiply within the depth bound: each of six files uses the next ten times (a
// million objects), or one file uses itself four ways. The load stops at the scene's object
// bound and names the chain of prefabs it was in.
TEST(SceneFile, PrefabsThatMultiplyStopAtTheObjectBoundNamingTheChain) {
  TempDir dir;
  // fan0 to fan4 each use the next file ten times and fan5 has no children. One use of fan0
  // therefore makes 1 + 10 + 100 + 1000 + 10000 + 100000 = 111111 objects, just over the bound of
  // 100000 while only six levels deep.
  for (int level = 0; level < 6; ++level) {
    // Also filled for the last file, where it would name a fan6.json; the condition at the write
    // drops it there, so the chain ends.
    std::string children;
    for (int k = 0; k < 10; ++k)
      children += std::string(k ? ", " : "") + R"({"prefab": "fan)" + std::to_string(level + 1) +
                  R"(.json", "name": "C)" + std::to_string(k) + "\"}";
    write(dir.path() / ("fan" + std::to_string(level) + ".json"),
          R"({"name": "Fan", "children": [)" + (level < 5 ? children : "") + "]}");
  }
  // Every copy holds four more uses of the same file, so it has no end of its own and only the
  // loader's bounds stop it.
  write(dir.path() / "self.json", R"({"name": "Self", "children": [
      {"prefab": "self.json", "name": "A"}, {"prefab": "self.json", "name": "B"},
      {"prefab": "self.json", "name": "C"}, {"prefab": "self.json", "name": "D"}]})");
  const std::pair<const char*, const char*> cases[] = {
      {"fan0.json",
       "stopped in the prefab chain fan0.json > fan1.json > fan2.json > fan3.json > "
       "fan4.json"},
      {"self.json", "stopped in the prefab chain self.json > self.json > self.json"},
  };
  for (const auto& [prefab, chain] : cases) {
    SCOPED_TRACE(prefab);
    write(dir.path() / "x.json",
          std::string(R"({"objects": [{"name": "Keep"}, {"prefab": ")") + prefab + R"("}]})");
    World world;
    SceneLibrary lib(dir.path());
    platform::SceneBuild build;
    std::vector<std::string> errors;
    EXPECT_FALSE(lib.buildFile(world, dir.path() / "x.json", build, errors));
    ASSERT_FALSE(errors.empty());
    // The last error is the one that ended the load; others may stand before it, so their number
    // is not checked.
    EXPECT_NE(errors.back().find("x.json: "), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find("more than 100000 objects"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find(chain), std::string::npos) << errors.back();
  }
}

// A load expands only the level use the chosen level names: the others stand in as empty
// objects with their name, flag and pose, and their level files are never read, so a file that
// cannot be read for a level not played does not stop another level's load. With no level (or
// one beyond the list) chosen, every use is expanded, so a bad file anywhere is reported.
TEST(SceneFile, OnlyTheChosenLevelIsExpanded) {
  TempDir dir;
  namespace fs = std::filesystem;
  // Made relative to dir because a level file given by an absolute path is refused.
  const std::string real =
      fs::relative(testing_support::assetsDir() / "levels" / "level02.json", dir.path()).string();
  write(dir.path() / "x.json", R"({"objects": [
    {"name": "Levels", "levelChosenBy": "Chooser.level", "children": [
      {"level": "missing.json", "name": "L1", "active": false, "position": [5, 0, 0]},
      {"name": "Sign"},
      {"level": ")" + real + R"(", "name": "L2", "active": false},
      {"level": "missing.json", "name": "L3", "tag": "Far", "components": [{"type": "Nope"}],
       "children": [{"prefab": "missing-too.json"}]}]},
    {"name": "Picker", "components": [
      {"type": "Pointer", "targets": ["Levels/L1", "Levels/L2", "Levels/L3"]}]}
  ]})");
  struct Case {
    std::int32_t chosen;
    bool loads;
  };
  // Only 2 names a use whose file exists. 1 and 3 choose a missing file, while 0, 4 and -1 fit
  // none of the three uses, so all are expanded and missing.json is met again.
  for (const Case c : {Case{2, true}, Case{0, false}, Case{1, false}, Case{3, false},
                       Case{4, false}, Case{-1, false}}) {
    SCOPED_TRACE("chosen level " + std::to_string(c.chosen));
    // Has to be set before buildFile, which reads it during the load.
    chosenLevel = c.chosen;
    World world;
    // The library is opened on the game's own scenes folder, beside the levels folder that holds
    // the real level, while x.json is built from dir by its full path.
    SceneLibrary lib(testing_support::assetsDir() / "scenes");
    platform::SceneBuild build;
    std::vector<std::string> errors;
    const bool built = lib.buildFile(world, dir.path() / "x.json", build, errors);
    ASSERT_EQ(built, c.loads) << (errors.empty() ? "" : errors[0]);
    if (!built) {
      EXPECT_NE(errors[0].find("level file missing.json cannot be read"), std::string::npos)
          << errors[0];
      continue;
    }
    world.replaceScene(std::move(build));
    SceneObject& levels = *world.findRoot("Levels");
    ASSERT_EQ(levels.childCount(), 4u);
    SceneObject& l1 = *levels.findChild("L1");
    SceneObject& l3 = *levels.findChild("L3");
    EXPECT_EQ(l1.childCount() + l1.components().size(), 0u) << "a stand-in is empty";
    EXPECT_FALSE(l1.activeSelf());
    EXPECT_EQ(l1.transform().localPosition(), glm::vec3(5, 0, 0));
    EXPECT_EQ(l3.tag(), "Far");
    EXPECT_EQ(l3.childCount() + l3.components().size(), 0u);
    // L2 is marked inactive and is still expanded: the choice decides what is built, not the
    // active flag.
    EXPECT_NE(levels.findChild("L2")->findChild("Track"), nullptr) << "the chosen level is built";
    const auto& targets = world.findRoot("Picker")->getComponent<Pointer>()->targets;
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].get(), &l1) << "references to a stand-in resolve";
    EXPECT_EQ(targets[2].get(), &l3);
  }
  // The variable is shared by the tests here, so it goes back to no level chosen.
  chosenLevel = 0;

  // What chooses must be a whole-number static.
  for (const char* by : {"\"Chooser.nothing\"", "\"Chooser.scale\"", "\"level\"", "3"}) {
    SCOPED_TRACE(by);
    // The value is pasted in as raw JSON, so each text brings its own quotes. The four are an
    // unregistered static, a float one, a name without a class, and a number in place of a name.
    write(dir.path() / "y.json",
          std::string(R"({"objects": [{"name": "Levels", "levelChosenBy": )") + by + "}]}");
    World world;
    SceneLibrary lib(dir.path());
    platform::SceneBuild build;
    std::vector<std::string> errors;
    EXPECT_FALSE(lib.buildFile(world, dir.path() / "y.json", build, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Levels: \"levelChosenBy\" must name a whole-number static"),
              std::string::npos)
        << errors[0];
  }
}

}  // namespace
