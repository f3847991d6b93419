// SPDX-License-Identifier: MIT
// Level files: a level's road as pieces, and every zone, prop and set piece placed by its
// distance along the road (plus a sideways offset and a height), rather than by world
// coordinates. The scene loader expands a use such as
//   { "level": "../levels/level03.json", "name": "Level03", "active": false, ... }
// into the level root's objects (the road and the ground round it, its start point, the zones,
// catch zones where a car can fall, a world floor, props and set pieces), then lays
// the use's own keys over them as it does for a prefab.
//
// A level file:
//   { "level": 3, "width": 10, "rails": false,
//     "pieces": [ "start", "straight length=80", ..., "finish" ],
//     "zones":  [ { "tag": TAG, "at": 120 }, { "tag": TAG, "at": 60, "side": 2 } ],
//     "props":  [ { "kind": KIND, "at": 200, "side": 6, ...the kind's own params } ],
//     "setPieces": { SET_PIECE: { ...its distances, places and params }, ... },
//     "terrain": { "seed": 7, "hills": 12, "roughness": 0.5, "water": -3 } }
// What a zone tag, a prop kind or a set piece builds is the kinds table's (level_kinds.h);
// this file lays out the road and carries each kind to its place on it.
// Private to platform/scene.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/scene/level_kinds.h"

namespace platform {

// The level root as a scene-file object, or false with `error` naming the level and the piece,
// zone or prop at fault (the caller adds the file and the object path). The root's "lends" list,
// when there is one, holds the components the level's set pieces ask the player's car to carry,
// their references written from the level root ("./SetPieces/Cubes").
// The kinds table is read from beside the level file.
bool expandLevelFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);
// The same for a level file already read (`source` names it in messages), placing the kinds of
// a table loaded once for every level that uses it (loadKindsTable).
bool expandLevel(const nlohmann::json& doc, const std::string& source, const KindsTable& kinds,
                 nlohmann::json& out, std::string& error);

// A JSON file held to the scene files' bounds on size and depth; false with why not.
bool readJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

// Metres along the road where the car starts (the start areas stand there).
inline constexpr double kStartDistance = 10.0;

}  // namespace platform
