// SPDX-License-Identifier: MIT
// Level files: a level's road as pieces, and every zone, prop and set piece placed by its
// distance along the road (plus a sideways offset and a height), rather than by world
// coordinates. The scene loader expands a use such as
//   { "level": "../levels/level03.json", "name": "Level03", "active": false, ... }
// into the level root's objects (the road, its start point, save points, pickups, the half-way
// and finish zones, catch zones under everything a car can fall from, a world floor, props and
// set pieces), then lays the use's own keys over them as it does for a prefab.
//
// A level file:
//   { "level": 3, "width": 10, "rails": false,
//     "pieces": [ "start", "straight length=80", ..., "finish" ],
//     "zones":  [ { "tag": "SavePoint", "at": 120 }, { "tag": "Diamonds", "at": 60, "side": 2 } ],
//     "props":  [ { "kind": "Rotate1", "at": 200, "side": 6 } ],
//     "setPieces": { "anim": { "zone": 300, "cubes": [...], "lift": {...}, "fire": [...] },
//                    "nitro": { "on": 400, "at": 430, "off": 480 },
//                    "waterfall": { "zone": 900, "at": 930 },
//                    "engine": { "at": 500 } } }
// Private to platform/scene.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

// The level root as a scene-file object, or false with `error` naming the level and the piece,
// zone or prop at fault (the caller adds the file and the object path).
bool expandLevelFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);
// The same for a level file already read (`source` names it in messages).
bool expandLevel(const nlohmann::json& doc, const std::string& source, nlohmann::json& out,
                 std::string& error);

// Metres along the road where the car starts (the start areas stand there).
inline constexpr double kStartDistance = 10.0;

}  // namespace platform
