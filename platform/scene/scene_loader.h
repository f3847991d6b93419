// SPDX-License-Identifier: MIT
// Scenes and prefabs from JSON files, checked in full before anything replaces the running scene.
//
// A scene file:  { "scene": "menu", "objects": [ OBJECT, ... ] }
// OBJECT:        { "name": "Panel", "tag": "Untagged", "active": true, "keepForRun": false,
//                  "position": [x,y,z], "rotation": [x,y,z] (degrees), "scale": [x,y,z],
//                  "components": [ { "type": "Text", "enabled": true, "text": "Hi", ... } ],
//                  "children": [ OBJECT, ... ] }
// A prefab use:  { "prefab": "car.json", "name": ..., overrides ... } where the prefab file holds
//                one OBJECT; the use's name, tag, active, keepForRun and pose replace the prefab's,
//                its components merge into the prefab's component of the same type (or are added),
//                its children merge into the prefab's child of the same name (or are added).
// A level use:  { "level": "../levels/level03.json", "name": ..., overrides ... } expands a
//                level file (platform/scene/level_file.h) into the level root's objects and then
//                lays the use's keys over them as a prefab use does. "carriedBy": [PATH, ...]
//                names the objects (the car slots) that carry the behaviours the level's set
//                pieces lend; a "./X" reference in them is the level root's X.
// Level choice:  "levelChosenBy": "MainMenu.levelNo" on the object holding level uses expands
//                only the use in the place that whole-number static names (1 the first); the
//                others are built as empty stand-ins with their name, tag, active flag and pose.
//                A value naming none of them expands them all.
// References:    "Canvas/Panel/Title" from the scene root; "." the object holding the field,
//                "./Child", "../Sibling"; a segment "#N" is the N-th child; null for none.
//
// Errors name the file, the object path and the field: "menu.json: Canvas/Panel: Text.fontSize:
// expected integer, found \"big\"".
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/render/triangle_mesh.h"

namespace platform {

class SceneLibrary {
 public:
  // Build list: index 0 boot, 1 menu, 2 level.
  explicit SceneLibrary(std::filesystem::path scenesDir,
                        std::vector<std::string> buildList = {"boot.json", "menu.json",
                                                              "level.json"});

  // Builds the scene with that build index into `out`; false with every problem in `errors`.
  bool build(World& world, int buildIndex, SceneBuild& out, std::vector<std::string>& errors) const;
  // Builds any scene file (a development scene); its build index is its place in the build
  // list, or -1 when it is not in it.
  bool buildFile(World& world, const std::filesystem::path& file, SceneBuild& out,
                 std::vector<std::string>& errors) const;
  // A provider for World::setSceneProvider that joins the errors into one message.
  World::SceneProvider provider(World& world) const;

  // The roads of the levels the scene with that build index uses, as their Track components
  // will lay them out (positions and indices only), read from the level files without
  // building the scene and given to `each` one by one until it returns false: what the
  // physics service makes collision trees of ahead. Reads only files and this object's fixed
  // fields, so another thread may call it. A level file that cannot be read gives no road
  // (its load reports it).
  void levelRoads(int buildIndex,
                  const std::function<bool(std::shared_ptr<const TriangleMesh>)>& each) const;

  const std::filesystem::path& scenesDir() const { return dir_; }
  int buildIndexOf(const std::filesystem::path& file) const;

 private:
  std::filesystem::path dir_;
  std::vector<std::string> buildList_;
};

}  // namespace platform
