// SPDX-License-Identifier: MIT
// The roads of a scene's levels, read from their level files alone: the pieces, width and
// rails that the level expander writes into each level's Track, laid out the way the Track
// lays them out.
#include <nlohmann/json.hpp>

#include "platform/scene/level_file.h"
#include "platform/scene/scene_loader.h"
#include "platform/track/track.h"

namespace platform {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The road of one level file, or nullptr for a file the loader would turn down.
std::shared_ptr<const TriangleMesh> roadOf(const fs::path& file) {
  json doc;
  std::string why;
  if (!readJsonFile(file, doc, why) || !doc.is_object() || !doc.contains("pieces") ||
      !doc["pieces"].is_array())
    return nullptr;
  std::vector<std::string> pieces;
  for (const json& p : doc["pieces"]) {
    if (!p.is_string()) return nullptr;
    pieces.push_back(p.get<std::string>());
  }
  // The expander's defaults: a file without them is laid out as its Track will be.
  const auto width = doc.find("width");
  const auto rails = doc.find("rails");
  if ((width != doc.end() && !width->is_number()) || (rails != doc.end() && !rails->is_boolean()))
    return nullptr;
  const TrackLayout layout =
      layRoad(pieces, width != doc.end() ? static_cast<float>(width->get<double>()) : 10.0f,
              rails != doc.end() && rails->get<bool>());
  TriangleMesh road = meshOf(layout);
  // A tree is made of positions and indices; the rest is the renderer's.
  auto kept = std::make_shared<TriangleMesh>();
  kept->positions = std::move(road.positions);
  kept->indices = std::move(road.indices);
  return kept;
}

using EachRoad = std::function<bool(std::shared_ptr<const TriangleMesh>)>;

// False once `each` asked to stop.
bool findLevels(const json& objects, const fs::path& dir, const EachRoad& each) {
  if (!objects.is_array()) return true;
  for (const json& o : objects) {
    if (!o.is_object()) continue;
    if (auto it = o.find("level"); it != o.end() && it->is_string())
      if (auto road = roadOf(dir / it->get<std::string>()); road && !each(std::move(road)))
        return false;
    if (auto it = o.find("children"); it != o.end() && !findLevels(*it, dir, each)) return false;
  }
  return true;
}

}  // namespace

void SceneLibrary::levelRoads(int buildIndex, const EachRoad& each) const {
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= buildList_.size()) return;
  const fs::path file = dir_ / buildList_[static_cast<std::size_t>(buildIndex)];
  json doc;
  std::string why;
  if (readJsonFile(file, doc, why) && doc.is_object() && doc.contains("objects"))
    findLevels(doc["objects"], file.parent_path(), each);
}

}  // namespace platform
